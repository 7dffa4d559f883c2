// Conversions of value text as the C library's formatted scanning does them
// ("%ld", "%d", "%lf", "%s"), without measuring the rest of the text first:
// header and palette texts can be a mebibyte long and are scanned many times.
#pragma once

#include <cstdint>

namespace geospot {

bool isScanSpace(char c) noexcept;  // what the scanning functions skip: space, \t \n \v \f \r

// Leading white space, optional sign, decimal digits. Values beyond the 32-bit
// range saturate, as strtol does with a 32-bit long. On success stores the
// value and, if end is given, where the number ended.
bool scanInt32(const char* text, std::int32_t* value, const char** end = nullptr) noexcept;
// Exactly as the C library's sscanf converts with "%lf".
bool scanReal(const char* text, double* value) noexcept;
// The first run of non-white-space characters after leading white space.
bool scanWord(const char* text, const char** wordStart, const char** wordEnd) noexcept;

} // namespace geospot
