// The C runtime's comparisons the module relies on.
#pragma once

#include <cstddef>

namespace platform {

// Case-insensitive comparison of at most count characters, stopping at a NUL
// in either text; ASCII letters fold, as in the "C" locale.
int compareNoCaseN(const char* a, const char* b, std::size_t count) noexcept;
// Case-insensitive comparison of two whole texts.
int compareNoCase(const char* a, const char* b) noexcept;
// Exact comparison of two multibyte texts, character by character.
int compareMultibyte(const char* a, const char* b) noexcept;

} // namespace platform
