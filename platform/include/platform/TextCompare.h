// The C runtime's comparisons the module relies on.
#pragma once

#include <cstddef>

namespace platform {

// Case-insensitive comparison of at most count characters, stopping at a NUL
// in either text. The POSIX backend folds ASCII letters only, as the "C"
// locale does; the Win32 backend is the C runtime's _strnicmp, which folds as
// the process's current locale does: ASCII only, unless the host has set
// another locale.
int compareNoCaseN(const char* a, const char* b, std::size_t count) noexcept;
// Exact comparison of two multibyte texts, character by character.
int compareMultibyte(const char* a, const char* b) noexcept;

} // namespace platform
