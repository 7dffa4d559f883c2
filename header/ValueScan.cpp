#include "header/ValueScan.h"

#include "header/NearestDouble.h"

namespace geospot {

bool isScanSpace(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

namespace {

// Exponents are read up to this size; from far below it on, every number is
// infinite or zero whatever its digits.
constexpr std::int64_t kExponentCeiling = 1000000000000;

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

const char* skipSpace(const char* p) noexcept {
    while (isScanSpace(*p)) ++p;
    return p;
}

// Steps over an optional sign; true when it was a minus.
bool readSign(const char*& p) noexcept {
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    return negative;
}

// Steps over a run of digits and returns its value, which stops growing once
// it reaches ceiling, so that any digit count is safe.
std::int64_t readDigits(const char*& p, std::int64_t ceiling) noexcept {
    std::int64_t value = 0;
    for (; isDigit(*p); ++p) {
        if (value < ceiling) value = value * 10 + (*p - '0');
    }
    return value;
}

} // namespace

bool scanInt32(const char* text, std::int32_t* value, const char** end) noexcept {
    const char* p = skipSpace(text);
    const bool negative = readSign(p);
    if (!isDigit(*p)) return false;
    const std::int64_t magnitude = readDigits(p, std::int64_t{1} << 32);
    std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX) signedValue = INT32_MAX;
    if (signedValue < INT32_MIN) signedValue = INT32_MIN;
    *value = static_cast<std::int32_t>(signedValue);
    if (end != nullptr) *end = p;
    return true;
}

bool scanReal(const char* text, double* value) noexcept {
    const char* p = skipSpace(text);
    const bool negative = readSign(p);

    // Digits, then a point and more digits; at least one digit in all. The
    // value is 0.d1 d2 ... × 10^exponent, d1 the first digit that is not 0.
    char kept[kKeptSignificantDigits];
    DecimalNumber number;
    number.digits = kept;
    bool anyDigit = false;
    bool inFraction = false;
    for (;; ++p) {
        if (*p == '.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (!isDigit(*p)) break;
        anyDigit = true;
        if (number.count == 0 && *p == '0') {
            if (inFraction) --number.exponent;
            continue;
        }
        if (!inFraction) ++number.exponent;
        if (number.count < kKeptSignificantDigits) kept[number.count++] = *p;
        else if (*p != '0') number.moreNonZero = true;
    }
    if (!anyDigit) return false;

    // An exponent mark (e or d, either case) must be followed by digits, after
    // an optional sign; without them nothing converts.
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        ++p;
        const bool exponentNegative = readSign(p);
        if (!isDigit(*p)) return false;
        const std::int64_t written = readDigits(p, kExponentCeiling);
        number.exponent += exponentNegative ? -written : written;
    }

    const double magnitude = nearestDouble(number);
    *value = negative ? -magnitude : magnitude;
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
