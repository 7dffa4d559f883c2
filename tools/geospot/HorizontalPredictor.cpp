/*
 * Replaces each sample, in place, by its difference from the same channel of the pixel to its
 * left. Each row is treated on its own and keeps its first pixel as it was. Samples of one, two or
 * four bytes are handled; for other widths the rows stay unchanged.
 */
#include "HorizontalPredictor.h"

namespace geospot_tool {

namespace {

template <unsigned Bytes>
std::uint32_t load(const std::uint8_t* p) {
    // Assembled byte by byte as little-endian, so neither alignment nor the host's byte order
    // matters.
    std::uint32_t v = 0;
    for (unsigned k = 0; k < Bytes; ++k) v |= static_cast<std::uint32_t>(p[k]) << (8 * k);
    return v;
}

template <unsigned Bytes>
void store(std::uint8_t* p, std::uint32_t v) {
    for (unsigned k = 0; k < Bytes; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// From the right end back, so that each left neighbour is still the original.
template <unsigned Bytes>
void differenceRow(std::uint8_t* row, std::size_t samples, std::size_t step) {
    // With 9 samples and a step of 3, i runs from 8 down to 3.
    for (std::size_t i = samples; i-- > step;) {
        std::uint8_t* at = row + i * Bytes;
        // The difference wraps at the sample's width: for one byte, 3 - 5 is stored as 254, and
        // 254 + 5 gives 3 again.
        store<Bytes>(at, load<Bytes>(at) - load<Bytes>(at - step * Bytes));
    }
}

} // namespace

void applyHorizontalPredictor(std::uint8_t* rows, std::size_t rowCount, std::size_t rowBytes,
                              unsigned samplesPerPixel, unsigned bytesPerSample) {
    const std::size_t samples = rowBytes / bytesPerSample;
    for (std::size_t r = 0; r < rowCount; ++r) {
        std::uint8_t* row = rows + r * rowBytes;
        switch (bytesPerSample) {
        case 1: differenceRow<1>(row, samples, samplesPerPixel); break;
        case 2: differenceRow<2>(row, samples, samplesPerPixel); break;
        case 4: differenceRow<4>(row, samples, samplesPerPixel); break;
        default: return;
        }
    }
}

} // namespace geospot_tool
