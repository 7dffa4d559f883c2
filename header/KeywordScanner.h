// Looking up one keyword in a header text and converting the value after it.
//
// A keyword is found at the start of the first line that begins with it
// (ignoring case, as a prefix); on the last line, when it has no line feed
// after it, anywhere inside that line (case-sensitively). The value starts one
// character after the keyword, whatever that character is, then past spaces.
// The text ends at its first NUL.
#pragma once

#include <cstdint>

#include "platform/CString.h"

namespace geospot {

// What a lookup found. A value is written only when converted; a keyword
// whose value does not convert leaves it as it was, so callers that keep a
// default there can tell a given value from a default that stands.
enum class Lookup { absent, notConverted, converted };

// The value text after keyword, or null when the keyword is not found.
const char* findKeywordValue(const char* keyword, const char* text, int textLength) noexcept;

// The one lookup, converting as the value's type says: a 32-bit integer as
// scanInt32, a real as scanReal, a word as scanWord (ValueScan.h).
Lookup lookUpKeyword(const char* keyword, const char* text, int textLength, std::int32_t* value) noexcept;
Lookup lookUpKeyword(const char* keyword, const char* text, int textLength, double* value) noexcept;
// Raises CMemoryException when the word cannot be stored.
Lookup lookUpKeyword(const char* keyword, const char* text, int textLength, CString* value);

} // namespace geospot
