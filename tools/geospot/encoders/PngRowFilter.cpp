#include "PngRowFilter.h"

#include <cstdlib>
#include <cstring>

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

Filter chooseFilter(const std::uint8_t* row, const std::uint8_t* prior, std::size_t bytes, std::size_t bpp) {
    std::uint64_t sums[5] = {0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < bytes; ++i) {
        const Neighbours n = at(row, prior, i, bpp);
        sums[kNone] += weight(n.x);
        sums[kSub] += weight(n.x - n.a);
        sums[kUp] += weight(n.x - n.b);
        sums[kAverage] += weight(n.x - (n.a + n.b) / 2);
        sums[kPaeth] += weight(n.x - paethPredictor(n.a, n.b, n.c));
    }
    // Ties go to the simpler filter, as in libpng.
    Filter best = kNone;
    for (std::uint8_t f = kSub; f <= kPaeth; ++f) {
        if (sums[f] < sums[best]) best = static_cast<Filter>(f);
    }
    return best;
}

template <typename Predict>
void applyFilter(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n, std::size_t bpp, std::uint8_t* out,
                 Predict predict) {
    for (std::size_t i = 0; i < n; ++i) {
        const Neighbours b = at(row, prior, i, bpp);
        out[i] = static_cast<std::uint8_t>(b.x - predict(b.a, b.b, b.c));
    }
}

} // namespace

void filterPngRow(const std::uint8_t* row, const std::uint8_t* prior, std::size_t rowBytes, std::size_t bytesPerPixel,
                  bool choose, std::uint8_t* out) {
    const std::size_t bpp = bytesPerPixel == 0 ? 1 : bytesPerPixel;
    const Filter f = choose ? chooseFilter(row, prior, rowBytes, bpp) : kNone;
    out[0] = f;
    std::uint8_t* o = out + 1;
    switch (f) {
    case kNone: std::memcpy(o, row, rowBytes); break;
    case kSub: applyFilter(row, prior, rowBytes, bpp, o, [](unsigned a, unsigned, unsigned) { return a; }); break;
    case kUp: applyFilter(row, prior, rowBytes, bpp, o, [](unsigned, unsigned b, unsigned) { return b; }); break;
    case kAverage:
        applyFilter(row, prior, rowBytes, bpp, o, [](unsigned a, unsigned b, unsigned) { return (a + b) / 2; });
        break;
    case kPaeth: applyFilter(row, prior, rowBytes, bpp, o, paethPredictor); break;
    }
}

} // namespace geospot_tool
