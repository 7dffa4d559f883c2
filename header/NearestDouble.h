// The 64-bit real nearest to a decimal number of any length, rounded as IEEE
// arithmetic rounds (to nearest, ties to even), in exact integer arithmetic,
// so that every build of the module makes the same bits of the same text.
#pragma once

#include <cstdint>

namespace geospot {

// Significant digits kept; any later digit only tells whether the number lies
// above them. 768 would do: a midpoint between two 64-bit reals has at most
// 767 significant digits, so none lies strictly between two numbers of more.
constexpr int kKeptSignificantDigits = 800;

// A non-negative decimal number 0.d1 d2 d3 ... × 10^exponent.
struct DecimalNumber {
    const char* digits = nullptr;  // '0' to '9', the first not '0'; none means zero
    int count = 0;                 // at most kKeptSignificantDigits
    bool moreNonZero = false;      // a non-zero digit follows the count given
    std::int64_t exponent = 0;
};

// The nearest 64-bit real; infinite from half a step past the largest finite
// value on, zero below half the smallest.
double nearestDouble(const DecimalNumber& number) noexcept;

} // namespace geospot
