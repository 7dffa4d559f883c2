#include "header/NearestDouble.h"

#include <cstring>

namespace geospot {

namespace {

// 0.d × 10^310 is at least 10^309, beyond the largest real; 0.d × 10^-324 is
// below 10^-324, less than half the smallest (2^-1075, about 2.5e-324).
constexpr std::int64_t kInfiniteFrom = 310;
constexpr std::int64_t kZeroUpTo = -324;

constexpr int kMantissaBits = 53;
constexpr int kLeastExponent = -1074;  // of the last mantissa bit of the smallest subnormal
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << (kMantissaBits - 1);

// The largest divisor is 10^(323 + 801) (the kept digits and the one standing
// for those beyond), 3734 bits; the dividend and the shifted divisor are at
// most 54 bits longer.
constexpr int kLimbs = 128;
static_assert((-kZeroUpTo - 1 + kKeptSignificantDigits + 1) * 3322 / 1000 + 1 + kMantissaBits + 2 <= kLimbs * 32,
              "the exact arithmetic has room for every number it meets");

// A natural number of at most kLimbs 32-bit limbs, least significant first.
class Natural {
public:
    explicit Natural(std::uint32_t value) noexcept {
        limb_[0] = value;
        used_ = value != 0 ? 1 : 0;
    }

    // this = this × factor + addend
    void multiplyAdd(std::uint32_t factor, std::uint32_t addend) noexcept {
        std::uint64_t carry = addend;
        for (int i = 0; i < used_; ++i) {
            const std::uint64_t product = std::uint64_t{limb_[i]} * factor + carry;
            limb_[i] = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limb_[used_++] = static_cast<std::uint32_t>(carry);
    }

    void multiplyByPowerOfTen(std::int64_t power) noexcept {
        for (; power >= 9; power -= 9) multiplyAdd(1000000000u, 0);
        std::uint32_t rest = 1;
        for (; power > 0; --power) rest *= 10;
        multiplyAdd(rest, 0);
    }

    void shiftLeft(int bits) noexcept {
        if (used_ == 0 || bits == 0) return;
        const int words = bits / 32;
        const int part = bits % 32;
        limb_[used_ + words] = 0;
        for (int i = used_ - 1; i >= 0; --i) {
            const std::uint64_t moved = std::uint64_t{limb_[i]} << part;
            limb_[i + words + 1] |= static_cast<std::uint32_t>(moved >> 32);
            limb_[i + words] = static_cast<std::uint32_t>(moved);
        }
        for (int i = 0; i < words; ++i) limb_[i] = 0;
        used_ += words + 1;
        trim();
    }

    void shiftRightOne() noexcept {
        for (int i = 0; i < used_; ++i) {
            const std::uint32_t next = i + 1 < used_ ? limb_[i + 1] : 0;
            limb_[i] = (limb_[i] >> 1) | (next << 31);
        }
        trim();
    }

    int bitLength() const noexcept {
        if (used_ == 0) return 0;
        int bits = 32 * (used_ - 1);
        for (std::uint32_t top = limb_[used_ - 1]; top != 0; top >>= 1) ++bits;
        return bits;
    }

    // this − other, where other is at most this
    void subtract(const Natural& other) noexcept {
        std::int64_t borrow = 0;
        for (int i = 0; i < used_; ++i) {
            const std::int64_t difference =
                std::int64_t{limb_[i]} - (i < other.used_ ? std::int64_t{other.limb_[i]} : 0) - borrow;
            borrow = difference < 0 ? 1 : 0;
            limb_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
        }
        trim();
    }

    friend int compare(const Natural& a, const Natural& b) noexcept {
        if (a.used_ != b.used_) return a.used_ < b.used_ ? -1 : 1;
        for (int i = a.used_ - 1; i >= 0; --i) {
            if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
        }
        return 0;
    }

private:
    void trim() noexcept {
        while (used_ > 0 && limb_[used_ - 1] == 0) --used_;
    }

    std::uint32_t limb_[kLimbs] = {};
    int used_ = 0;
};

double fromBits(std::uint64_t bits) noexcept {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

constexpr std::uint64_t kInfinityBits = std::uint64_t{0x7ff} << 52;

// mantissa × 2^exponent, where the mantissa has 53 bits, or fewer at the
// least exponent (a subnormal).
double compose(std::uint64_t mantissa, int exponent) noexcept {
    if (mantissa < kHiddenBit) return fromBits(mantissa);
    const int biased = exponent + (kMantissaBits - 1) + 1023;
    if (biased >= 0x7ff) return fromBits(kInfinityBits);
    return fromBits((static_cast<std::uint64_t>(biased) << 52) | (mantissa - kHiddenBit));
}

} // namespace

double nearestDouble(const DecimalNumber& number) noexcept {
    if (number.count == 0) return 0.0;
    if (number.exponent >= kInfiniteFrom) return fromBits(kInfinityBits);
    if (number.exponent <= kZeroUpTo) return 0.0;

    // The number is digits × 10^scale exactly, or lies strictly between that
    // and the next integer of digits when non-zero digits were left out: a
    // final digit 1 stands for them, and no midpoint can lie between.
    Natural digits(0);
    for (int i = 0; i < number.count;) {
        std::uint32_t chunk = 0;
        std::uint32_t scale = 1;
        for (int k = 0; k < 9 && i < number.count; ++k, ++i) {
            chunk = chunk * 10 + static_cast<std::uint32_t>(number.digits[i] - '0');
            scale *= 10;
        }
        digits.multiplyAdd(scale, chunk);
    }
    int digitCount = number.count;
    if (number.moreNonZero) {
        digits.multiplyAdd(10, 1);
        ++digitCount;
    }
    const std::int64_t scale = number.exponent - digitCount;

    // The number as the quotient numerator / denominator.
    Natural numerator = digits;
    Natural denominator(1);
    if (scale >= 0) numerator.multiplyByPowerOfTen(scale);
    else denominator.multiplyByPowerOfTen(-scale);

    // A binary exponent that puts the quotient in [2^52, 2^54); one step up
    // when it comes out with 54 bits.
    int exponent = numerator.bitLength() - denominator.bitLength() - kMantissaBits;
    for (;;) {
        if (exponent < kLeastExponent) exponent = kLeastExponent;
        Natural remainder = numerator;
        Natural divisor = denominator;
        if (exponent >= 0) divisor.shiftLeft(exponent);
        else remainder.shiftLeft(-exponent);

        std::uint64_t quotient = 0;
        Natural step = divisor;
        step.shiftLeft(kMantissaBits);
        for (int bit = kMantissaBits; bit >= 0; --bit) {
            if (compare(remainder, step) >= 0) {
                remainder.subtract(step);
                quotient |= std::uint64_t{1} << bit;
            }
            step.shiftRightOne();
        }
        if (quotient >= 2 * kHiddenBit) {
            ++exponent;
            continue;
        }

        // To nearest, ties to even: compare twice the remainder with the divisor.
        remainder.shiftLeft(1);
        const int half = compare(remainder, divisor);
        if (half > 0 || (half == 0 && (quotient & 1) != 0)) ++quotient;
        if (quotient == 2 * kHiddenBit) {
            quotient = kHiddenBit;
            ++exponent;
        }
        return compose(quotient, exponent);
    }
}

} // namespace geospot
