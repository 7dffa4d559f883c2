/*
 * Hashes a byte stream so that the value depends on the bytes alone, not on how they were divided
 * among calls of update. Incomplete stripes wait in pending; complete ones go through addStripes
 * into the eight lanes, which are stirred at fixed positions of the stream. The digest folds a
 * copy of the lanes together with the leftover bytes and the total length.
 */
#include "RowHash.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define GEOSPOT_HASH_AVX2 1
#include <immintrin.h>
#endif

namespace geospot_tool {

namespace {

// The constants used as multipliers are odd, so multiplying by them modulo 2^64 can be undone and
// merges no two values.
constexpr std::uint64_t P1 = 0x9e3779b185ebca87ull;
constexpr std::uint64_t P2 = 0xc2b2ae3d27d4eb4full;
constexpr std::uint64_t P3 = 0x165667b19e3779f9ull;
constexpr std::uint64_t P4 = 0x85ebca77c2b2ae63ull;
constexpr std::uint64_t P5 = 0x27d4eb2f165667c5ull;
constexpr std::uint64_t Q1 = 0x9e3779b1ull;  // 32-bit primes
constexpr std::uint64_t Q2 = 0x85ebca77ull;
constexpr std::uint64_t Q3 = 0xc2b2ae3dull;

// The alignment is needed by the aligned vector loads in accumulateAvx2.
alignas(32) constexpr std::uint64_t kKeys[8] = {0xbe4ba423396cfeb8ull, 0x1cad21f72c81017cull,
                                                0xdb979083e96dd4deull, 0x1f67b3b7a4a44072ull,
                                                0x78e5c0cc4ee679cbull, 0x2172ffcc7dd05a82ull,
                                                0x8e2443f7744608b8ull, 0x4c263a81e69035e0ull};
constexpr std::uint64_t kStirKeys[8] = {0xcb00c391bb52283cull, 0xa32e531b8b65d088ull,
                                        0x4ef90da297486471ull, 0xd8acdea946ef1938ull,
                                        0x3f349ce33f76faa8ull, 0x1d4f0bc7c7bbdcf9ull,
                                        0x3159b4cd4be0518aull, 0x647378d9c97e9fc8ull};
constexpr std::uint64_t kStartLanes[8] = {Q3, P1, P2, P3, P4, Q2, P5, Q1};

// Valid for r from 1 to 63, since a shift by 64 is undefined; the calls here use 27 and 31.
inline std::uint64_t rotl(std::uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    // Copying allows any alignment, and the swap below gives big-endian machines the same words
    // and so the same hash.
    std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// Each lane takes the product of the two halves of its keyed word, and its
// neighbour takes the word itself, so that no input is lost to a zero product.
void accumulatePlain(std::uint64_t* lanes, const std::uint8_t* p, std::size_t stripes) {
    for (std::size_t s = 0; s < stripes; ++s, p += RowHash::kStripeBytes) {
        for (int i = 0; i < 8; ++i) {
            const std::uint64_t word = load64(p + 8 * i);
            const std::uint64_t keyed = word ^ kKeys[i];
            // A keyed word of 0x0000000300000005 adds 5 * 3 = 15. Two 32-bit halves always have a
            // product that fits in 64 bits.
            lanes[i] += (keyed & 0xffffffffull) * (keyed >> 32);
            // Flipping the lowest bit pairs lane 0 with 1, 2 with 3 and so on.
            lanes[i ^ 1] += word;
        }
    }
}

#if defined(GEOSPOT_HASH_AVX2)
// The attribute allows AVX2 instructions in this function alone, so the rest still runs on
// processors without them. It may be called only where available has confirmed them.
__attribute__((target("avx2"))) void accumulateAvx2(std::uint64_t* lanes, const std::uint8_t* p,
                                                     std::size_t stripes) {
    // The lanes stay in two registers for the whole run and go back to memory once at the end.
    __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
    __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 4));
    const __m256i k0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(kKeys));
    const __m256i k1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(kKeys + 4));
    for (std::size_t s = 0; s < stripes; ++s, p += RowHash::kStripeBytes) {
        const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const __m256i x0 = _mm256_xor_si256(d0, k0);
        const __m256i x1 = _mm256_xor_si256(d1, k1);
        // This multiply takes the low 32 bits of each 64-bit lane, so the shifted copy supplies
        // the high half, giving the plain path's product.
        const __m256i m0 = _mm256_mul_epu32(x0, _mm256_srli_epi64(x0, 32));
        const __m256i m1 = _mm256_mul_epu32(x1, _mm256_srli_epi64(x1, 32));
        // Lane pairs (0,1), (2,3) swap their words: the neighbour's word.
        const __m256i n0 = _mm256_shuffle_epi32(d0, _MM_SHUFFLE(1, 0, 3, 2));
        const __m256i n1 = _mm256_shuffle_epi32(d1, _MM_SHUFFLE(1, 0, 3, 2));
        a0 = _mm256_add_epi64(a0, _mm256_add_epi64(m0, n0));
        a1 = _mm256_add_epi64(a1, _mm256_add_epi64(m1, n1));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), a0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + 4), a1);
}
#endif

// Keeps the lanes from settling into patterns of the input's high bits.
void stir(std::uint64_t* lanes) {
    for (int i = 0; i < 8; ++i) {
        std::uint64_t v = lanes[i];
        // Folds the top 17 bits into the lowest ones, because the multiply below carries changes
        // only upwards.
        v ^= v >> 47;
        v ^= kStirKeys[i];
        lanes[i] = v * Q1;
    }
}

void accumulate(RowHash::Path path, std::uint64_t* lanes, const std::uint8_t* p, std::size_t stripes) {
#if defined(GEOSPOT_HASH_AVX2)
    if (path == RowHash::Path::avx2) {
        accumulateAvx2(lanes, p, stripes);
        return;
    }
#endif
    (void)path;
    accumulatePlain(lanes, p, stripes);
}

// Each of the three steps can be undone, so different lane values stay different.
inline std::uint64_t mixLane(std::uint64_t v) { return rotl(v * P2, 31) * P1; }

} // namespace

bool RowHash::available(Path path) {
    switch (path) {
    case Path::plain: return true;
    case Path::avx2:
#if defined(GEOSPOT_HASH_AVX2)
        // Asked at run time, as the program may run on an older processor than the one it was
        // built on.
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    return false;
}

// Both paths give the same hash, so values from different machines can be compared.
RowHash::RowHash() : RowHash(available(Path::avx2) ? Path::avx2 : Path::plain) {}

RowHash::RowHash(Path chosen) : path(chosen) { std::memcpy(lanes, kStartLanes, sizeof lanes); }

void RowHash::addStripes(const std::uint8_t* data, std::size_t stripes) {
    while (stripes > 0) {
        // Cuts the run at the next stir. With 10 stripes since the last one and 20 to add, 6 are
        // taken, the lanes are stirred, and 14 follow. Stirring thus depends on the position in
        // the stream and not on the size of the calls.
        const std::size_t run = std::min<std::size_t>(stripes, kStripesPerStir - stripesSinceStir);
        accumulate(path, lanes, data, run);
        data += run * kStripeBytes;
        stripes -= run;
        stripesSinceStir += static_cast<unsigned>(run);
        if (stripesSinceStir == kStripesPerStir) {
            stir(lanes);
            stripesSinceStir = 0;
        }
    }
}

void RowHash::update(const std::uint8_t* data, std::size_t length) {
    totalLength += length;
    if (pendingLength > 0) {
        // With 40 bytes waiting and 100 new ones, 24 complete the stripe; of the other 76, 64 form
        // a full stripe and 12 wait for the next call.
        const std::size_t take = std::min(kStripeBytes - pendingLength, length);
        std::memcpy(pending + pendingLength, data, take);
        pendingLength += take;
        data += take;
        length -= take;
        // Still short of a stripe, so all the input has been taken.
        if (pendingLength < kStripeBytes) return;
        addStripes(pending, 1);
        pendingLength = 0;
    }
    const std::size_t stripes = length / kStripeBytes;
    // Full stripes are read straight from the caller's buffer without a copy.
    addStripes(data, stripes);
    pendingLength = length - stripes * kStripeBytes;
    if (pendingLength > 0) std::memcpy(pending, data + stripes * kStripeBytes, pendingLength);
}

std::uint64_t RowHash::digest() const {
    std::uint64_t end[8];
    // Working on a copy leaves the state alone, so a digest can be taken midway and update
    // continued.
    std::memcpy(end, lanes, sizeof end);
    if (pendingLength > 0) {
        // The last, partial stripe padded with zeros; the length tells it from a full one.
        std::uint8_t last[kStripeBytes] = {};
        std::memcpy(last, pending, pendingLength);
        accumulatePlain(end, last, 1);
    }
    // The bytes 61 and 61 00 pad to the same stripe, but their lengths of 1 and 2 start h
    // differently.
    std::uint64_t h = totalLength * P1 + P5;
    // Rotating and multiplying between lanes makes their order count, so swapped lanes give
    // another value.
    for (std::uint64_t lane : end) h = rotl(h ^ mixLane(lane), 27) * P1 + P4;
    // The shifts bring high bits down to the low ones, which the multiplies cannot do.
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

std::string RowHash::hex(std::uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    // Filled from the right, lowest digit first, with leading zeros kept: 0x2f ends in "2f" after
    // fourteen zeros.
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[value & 0xf];
        value >>= 4;
    }
    return text;
}

} // namespace geospot_tool
