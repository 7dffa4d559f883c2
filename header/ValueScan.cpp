#include "header/ValueScan.h"

#include <cstdlib>

namespace geospot {

bool isScanSpace(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

namespace {

const char* skipSpace(const char* p) noexcept {
    while (isScanSpace(*p)) ++p;
    return p;
}

} // namespace

bool scanInt32(const char* text, std::int32_t* value, const char** end) noexcept {
    const char* p = skipSpace(text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9') return false;
    // Accumulate the magnitude with a ceiling so that any digit count is safe.
    constexpr std::int64_t ceiling = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (magnitude < ceiling) magnitude = magnitude * 10 + (*p - '0');
    }
    std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX) signedValue = INT32_MAX;
    if (signedValue < INT32_MIN) signedValue = INT32_MIN;
    *value = static_cast<std::int32_t>(signedValue);
    if (end != nullptr) *end = p;
    return true;
}

bool scanReal(const char* text, double* value) noexcept {
    const char* start = skipSpace(text);
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    if (end == start) return false;
    *value = v;
    return true;
}

bool scanWord(const char* text, const char** wordStart, const char** wordEnd) noexcept {
    const char* p = skipSpace(text);
    if (*p == '\0') return false;
    const char* q = p;
    while (*q != '\0' && !isScanSpace(*q)) ++q;
    *wordStart = p;
    *wordEnd = q;
    return true;
}

} // namespace geospot
