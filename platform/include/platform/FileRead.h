// Copying the start of an open file into memory, as the module reads its
// header and palette texts.
#pragma once

#include <cstddef>

#include "platform/CFile.h"

namespace platform {

// Copies the first length bytes of file into buffer. POSIX has no share
// modes to keep writers out, and a mapping of a file that another process
// cuts short faults on the pages past its new end, so there the bytes are
// read; on Windows, where the file is open without sharing, they are copied
// out of a read-only mapping and its view, both released before returning.
// False when the file is not open, length is 0 (an empty file cannot be
// mapped), the mapping cannot be made, or fewer than length bytes are there.
bool readFileStart(const CFile& file, char* buffer, std::size_t length) noexcept;

} // namespace platform
