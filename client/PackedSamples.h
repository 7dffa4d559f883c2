// Samples narrower than a byte, as a one-band row holds them: packed from
// the high bit down. One reading for every host of ours that unpacks them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace geospot_client {

// Sample x of a row of rowBytes bytes holding samples of bits (1 to 8) each.
// A sample of 3, 5, 6 or 7 bits may run on into the next byte.
inline unsigned packedSample(const std::uint8_t* row, std::size_t rowBytes, std::size_t x, unsigned bits) {
    const std::size_t bit = x * bits;
    const std::size_t at = bit / 8;
    const unsigned window = (static_cast<unsigned>(row[at]) << 8) | (at + 1 < rowBytes ? row[at + 1] : 0u);
    return (window >> (16u - bits - static_cast<unsigned>(bit % 8))) & ((1u << bits) - 1u);
}

// Writes count samples of bits (1 to 8) each from packed into out, one
// sample value per byte. packed holds (count * bits + 7) / 8 bytes.
inline void unpackSamples(const std::uint8_t* packed, unsigned bits, std::size_t count, std::uint8_t* out) {
    const std::size_t bytes = (count * bits + 7) / 8;
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(packedSample(packed, bytes, i, bits));
}

} // namespace geospot_client
