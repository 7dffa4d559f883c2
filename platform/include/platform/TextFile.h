// A small text file read whole, as the module reads its header and palette
// files: opened read-only by path, measured, copied into a buffer one byte
// longer and closed with a NUL (platform/FileRead.h says how the bytes are
// copied). The buffer and the file are released when the object goes.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/CFile.h"

namespace platform {

enum class TextLoad {
    loaded,
    notOpened,  // missing, unreadable, or not a regular file
    rejected,   // empty, longer than the largest asked for, or cut short while read (on Windows: not mappable)
};

class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    // Reads the file at path, of at most largest bytes. Raises CFileException
    // when the opened file cannot be measured and CMemoryException when the
    // buffer cannot be made.
    TextLoad load(const char* path, std::size_t largest);

    const char* text() const noexcept { return buffer.get(); }
    int length() const noexcept { return static_cast<int>(bytes); }

private:
    // Declared so that destruction releases the buffer, then the file.
    CFile file;
    std::unique_ptr<char[]> buffer;
    std::size_t bytes = 0;  // before the closing NUL
};

} // namespace platform
