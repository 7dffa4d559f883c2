#include "HorizontalPredictor.h"

#include <cstring>

#include "HostByteOrder.h"

namespace geospot_tool {

namespace {

template <typename T>
T swapped(T v) {
    T out = 0;
    for (std::size_t k = 0; k < sizeof(T); ++k) out = static_cast<T>(out << 8 | ((v >> (8 * k)) & 0xff));
    return out;
}

// Samples are stored little-endian; on such a host that is the sample itself.
template <typename T>
T sampleAt(const std::uint8_t* bytes, std::size_t i) {
    T v;
    std::memcpy(&v, bytes + i * sizeof(T), sizeof(T));
    return kBigEndianHost ? swapped(v) : v;
}

// Differences against a copy of the row, so that every left neighbour is the
// original and the loop runs forward, in vector registers.
template <typename T>
void differenceRow(std::uint8_t* row, const std::uint8_t* original, std::size_t samples, std::size_t step) {
    for (std::size_t i = step; i < samples; ++i) {
        T v = static_cast<T>(sampleAt<T>(original, i) - sampleAt<T>(original, i - step));
        if (kBigEndianHost) v = swapped(v);
        std::memcpy(row + i * sizeof(T), &v, sizeof(T));
    }
}

} // namespace

void applyHorizontalPredictor(std::uint8_t* rows, std::size_t rowCount, std::size_t rowBytes,
                              unsigned samplesPerPixel, unsigned bytesPerSample, std::vector<std::uint8_t>& scratch) {
    if (bytesPerSample != 1 && bytesPerSample != 2 && bytesPerSample != 4) return;
    const std::size_t samples = rowBytes / bytesPerSample;
    scratch.resize(rowBytes);
    for (std::size_t r = 0; r < rowCount; ++r) {
        std::uint8_t* row = rows + r * rowBytes;
        std::memcpy(scratch.data(), row, rowBytes);
        switch (bytesPerSample) {
        case 1: differenceRow<std::uint8_t>(row, scratch.data(), samples, samplesPerPixel); break;
        case 2: differenceRow<std::uint16_t>(row, scratch.data(), samples, samplesPerPixel); break;
        default: differenceRow<std::uint32_t>(row, scratch.data(), samples, samplesPerPixel); break;
        }
    }
}

} // namespace geospot_tool
