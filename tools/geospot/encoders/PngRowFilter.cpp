// PNG's row filters: plain loops, and AVX2 loops where the processor has them.
#include "PngRowFilter.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define GEOSPOT_PNG_FILTER_AVX2 1
#endif

namespace geospot_tool {

namespace {

enum Filter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

inline unsigned paethPredictor(unsigned a, unsigned b, unsigned c) {
    const int p = static_cast<int>(a + b) - static_cast<int>(c);
    const int pa = std::abs(p - static_cast<int>(a));
    const int pb = std::abs(p - static_cast<int>(b));
    const int pc = std::abs(p - static_cast<int>(c));
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// A filtered byte's weight: its distance from zero as a signed byte.
inline std::uint64_t weight(unsigned residual) {
    const unsigned v = residual & 0xffu;
    return v < 128 ? v : 256 - v;
}

// Byte i of a row with the bytes left of it (a), above (b) and above-left
// (c); 0 outside the row.
struct Neighbours {
    unsigned x, a, b, c;
};

inline Neighbours at(const std::uint8_t* row, const std::uint8_t* prior, std::size_t i, std::size_t bpp) {
    return {row[i], i >= bpp ? row[i - bpp] : 0u, prior[i], i >= bpp ? prior[i - bpp] : 0u};
}

// The five sums over bytes [from, to) of a row.
struct FilterSums {
    std::uint64_t of[5] = {0, 0, 0, 0, 0};
};

void addSums(const std::uint8_t* row, const std::uint8_t* prior, std::size_t from, std::size_t to, std::size_t bpp,
             FilterSums& s) {
    for (std::size_t i = from; i < to; ++i) {
        const Neighbours n = at(row, prior, i, bpp);
        s.of[kNone] += weight(n.x);
        s.of[kSub] += weight(n.x - n.a);
        s.of[kUp] += weight(n.x - n.b);
        s.of[kAverage] += weight(n.x - (n.a + n.b) / 2);
        s.of[kPaeth] += weight(n.x - paethPredictor(n.a, n.b, n.c));
    }
}

Filter smallest(const FilterSums& s) {
    // Ties go to the simpler filter, as in libpng.
    Filter best = kNone;
    for (std::uint8_t f = kSub; f <= kPaeth; ++f) {
        if (s.of[f] < s.of[best]) best = static_cast<Filter>(f);
    }
    return best;
}

template <typename Predict>
void applyFilter(const std::uint8_t* row, const std::uint8_t* prior, std::size_t from, std::size_t to, std::size_t bpp,
                 std::uint8_t* out, Predict predict) {
    for (std::size_t i = from; i < to; ++i) {
        const Neighbours b = at(row, prior, i, bpp);
        out[i] = static_cast<std::uint8_t>(b.x - predict(b.a, b.b, b.c));
    }
}

// Filter f's bytes [from, to) of the row.
void applyPlain(Filter f, const std::uint8_t* row, const std::uint8_t* prior, std::size_t from, std::size_t to,
                std::size_t bpp, std::uint8_t* o) {
    switch (f) {
    case kNone: std::memcpy(o + from, row + from, to - from); break;
    case kSub: applyFilter(row, prior, from, to, bpp, o, [](unsigned a, unsigned, unsigned) { return a; }); break;
    case kUp: applyFilter(row, prior, from, to, bpp, o, [](unsigned, unsigned b, unsigned) { return b; }); break;
    case kAverage:
        applyFilter(row, prior, from, to, bpp, o, [](unsigned a, unsigned b, unsigned) { return (a + b) / 2; });
        break;
    case kPaeth: applyFilter(row, prior, from, to, bpp, o, paethPredictor); break;
    }
}

#if GEOSPOT_PNG_FILTER_AVX2
// 32 bytes at a time, the same sums and the same bytes as the plain loops:
// every filter's prediction comes from the unfiltered rows, so the bytes of
// a row are independent of each other. Bytes from bpp on, where a and c lie
// inside the row.

__attribute__((target("avx2"))) inline __m256i load(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline __m256i distance(__m256i x, __m256i y) {
    return _mm256_or_si256(_mm256_subs_epu8(x, y), _mm256_subs_epu8(y, x));
}
// (a + b) / 2 rounded down: the rounding-up average less the odd bit.
__attribute__((target("avx2"))) inline __m256i average(__m256i a, __m256i b) {
    return _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}
// Paeth in bytes: pa = |b - c| and pb = |a - c|; pc = |(a - c) + (b - c)| is
// pa + pb where the two differences have one sign (saturated at 255, which
// keeps both comparisons with it), else |pa - pb|.
__attribute__((target("avx2"))) inline __m256i paeth(__m256i a, __m256i b, __m256i c) {
    const __m256i pa = distance(b, c);
    const __m256i pb = distance(a, c);
    const __m256i aAbove = _mm256_cmpeq_epi8(_mm256_max_epu8(a, c), a);
    const __m256i bAbove = _mm256_cmpeq_epi8(_mm256_max_epu8(b, c), b);
    const __m256i pc = _mm256_blendv_epi8(distance(pa, pb), _mm256_adds_epu8(pa, pb), _mm256_cmpeq_epi8(aAbove, bAbove));
    const __m256i paSmallest = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(pa, pb), pa),
                                                _mm256_cmpeq_epi8(_mm256_min_epu8(pa, pc), pa));
    const __m256i bOrC = _mm256_blendv_epi8(c, b, _mm256_cmpeq_epi8(_mm256_min_epu8(pb, pc), pb));
    return _mm256_blendv_epi8(bOrC, a, paSmallest);
}
// The weights of 32 residuals, summed into four 64-bit lanes.
__attribute__((target("avx2"))) inline __m256i weights(__m256i residual) {
    return _mm256_sad_epu8(_mm256_abs_epi8(residual), _mm256_setzero_si256());
}

__attribute__((target("avx2"))) std::size_t addSumsAvx2(const std::uint8_t* row, const std::uint8_t* prior,
                                                        std::size_t from, std::size_t n, std::size_t bpp, FilterSums& s) {
    __m256i sum[5];
    for (__m256i& v : sum) v = _mm256_setzero_si256();
    std::size_t i = from;
    for (; i + 32 <= n; i += 32) {
        const __m256i x = load(row + i), a = load(row + i - bpp), b = load(prior + i), c = load(prior + i - bpp);
        sum[kNone] = _mm256_add_epi64(sum[kNone], weights(x));
        sum[kSub] = _mm256_add_epi64(sum[kSub], weights(_mm256_sub_epi8(x, a)));
        sum[kUp] = _mm256_add_epi64(sum[kUp], weights(_mm256_sub_epi8(x, b)));
        sum[kAverage] = _mm256_add_epi64(sum[kAverage], weights(_mm256_sub_epi8(x, average(a, b))));
        sum[kPaeth] = _mm256_add_epi64(sum[kPaeth], weights(_mm256_sub_epi8(x, paeth(a, b, c))));
    }
    for (int f = kNone; f <= kPaeth; ++f) {
        alignas(32) std::uint64_t lanes[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sum[f]);
        s.of[f] += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    }
    return i;
}

__attribute__((target("avx2"))) std::size_t applyAvx2(Filter f, const std::uint8_t* row, const std::uint8_t* prior,
                                                      std::size_t from, std::size_t n, std::size_t bpp, std::uint8_t* o) {
    std::size_t i = from;
    for (; i + 32 <= n; i += 32) {
        const __m256i x = load(row + i), a = load(row + i - bpp), b = load(prior + i);
        __m256i predicted = a;
        if (f == kUp) predicted = b;
        else if (f == kAverage) predicted = average(a, b);
        else if (f == kPaeth) predicted = paeth(a, b, load(prior + i - bpp));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i), _mm256_sub_epi8(x, predicted));
    }
    return i;
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2") != 0;
    return have;
}
#endif

} // namespace

void filterPngRow(const std::uint8_t* row, const std::uint8_t* prior, std::size_t rowBytes, std::size_t bytesPerPixel,
                  bool choose, std::uint8_t* out) {
    const std::size_t bpp = bytesPerPixel == 0 ? 1 : bytesPerPixel;
    // The first bpp bytes have nothing to their left; the vector loops start after them.
    const std::size_t head = bpp < rowBytes ? bpp : rowBytes;
#if GEOSPOT_PNG_FILTER_AVX2
    const bool vector = haveAvx2();
#else
    const bool vector = false;
#endif
    Filter f = kNone;
    if (choose) {
        FilterSums sums;
        addSums(row, prior, 0, head, bpp, sums);
        std::size_t done = head;
#if GEOSPOT_PNG_FILTER_AVX2
        if (vector) done = addSumsAvx2(row, prior, head, rowBytes, bpp, sums);
#endif
        addSums(row, prior, done, rowBytes, bpp, sums);
        f = smallest(sums);
    }
    out[0] = f;
    std::uint8_t* o = out + 1;
    if (f == kNone) {
        std::memcpy(o, row, rowBytes);
        return;
    }
    applyPlain(f, row, prior, 0, head, bpp, o);
    std::size_t done = head;
#if GEOSPOT_PNG_FILTER_AVX2
    if (vector) done = applyAvx2(f, row, prior, head, rowBytes, bpp, o);
#endif
    applyPlain(f, row, prior, done, rowBytes, bpp, o);
}

} // namespace geospot_tool
