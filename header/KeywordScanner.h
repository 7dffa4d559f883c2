// Looking up one keyword in a header text and converting the value after it.
//
// A keyword is found at the start of the first line that begins with it
// (ignoring case, as a prefix); on the last line, when it has no line feed
// after it, anywhere inside that line (case-sensitively). The value starts one
// character after the keyword, whatever that character is, then past spaces.
// The text ends at its first NUL. All three return 1 when the keyword was
// found and 0 when not; value changes only when the conversion succeeds.
#pragma once

#include <cstdint>

#include "platform/CString.h"

namespace geospot {

// The value text after keyword, or null when the keyword is not found.
const char* findKeywordValue(const char* keyword, const char* text, int textLength) noexcept;

int findKeywordLong(const char* keyword, const char* text, int textLength, std::int32_t* value) noexcept;
int findKeywordDouble(const char* keyword, const char* text, int textLength, double* value) noexcept;
// Raises CMemoryException when the word cannot be stored.
int findKeywordString(const char* keyword, const char* text, int textLength, CString* value);

} // namespace geospot
