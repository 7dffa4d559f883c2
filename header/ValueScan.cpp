#include "header/ValueScan.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace geospot {

bool isScanSpace(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

namespace {

// Longest word that scanReal copies before converting it.
constexpr std::size_t kWordCopyRoom = 127;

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
    // The C library's own "%lf" decides, so that every odd case ("0x", "1e",
    // "infin") converts or fails exactly as there. It is handed a copy of the
    // one word a number can occupy, since it would otherwise measure the whole
    // rest of the text first; a word too long for the copy is scanned in place.
    const char* start = skipSpace(text);
    const char* end = start;
    while (*end != '\0' && !isScanSpace(*end)) ++end;
    const auto length = static_cast<std::size_t>(end - start);
    if (length == 0) return false;

    double converted = 0.0;
    char word[kWordCopyRoom + 1];
    const char* scanned = start;
    if (length <= kWordCopyRoom) {
        std::memcpy(word, start, length);
        word[length] = '\0';
        scanned = word;
    }
    if (std::sscanf(scanned, "%lf", &converted) != 1) return false;
    *value = converted;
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
