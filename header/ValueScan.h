// Conversions of value text in the manner of the C library's formatted
// scanning ("%ld", "%d", "%lf", "%s"), in code of our own so that every build
// reads a header alike (reals exactly as the module's home platform's runtime,
// msvcrt.dll, reads them), and without measuring the rest of the text first:
// header and palette texts can be a mebibyte long and are scanned many times.
#pragma once

#include <cstdint>

namespace geospot {

bool isScanSpace(char c) noexcept;  // what the scanning functions skip: space, \t \n \v \f \r

// Leading white space, optional sign, decimal digits. Values beyond the 32-bit
// range saturate, as strtol does with a 32-bit long. On success stores the
// value and, if end is given, where the number ended.
bool scanInt32(const char* text, std::int32_t* value, const char** end = nullptr) noexcept;
// A decimal real as msvcrt.dll's "%lf" reads one: leading white space, an
// optional sign, digits with at most one point (at least one digit), then
// optionally e, E, d or D, an optional sign and digits; a mark without digits
// after it converts nothing. No "inf", "nan" or hexadecimal ("0x10" is 0).
// Rounded to the nearest 64-bit real, ties to even; beyond the range
// infinite, below it subnormal or zero, the sign kept.
bool scanReal(const char* text, double* value) noexcept;
// The first run of non-white-space characters after leading white space.
bool scanWord(const char* text, const char** wordStart, const char** wordEnd) noexcept;

} // namespace geospot
