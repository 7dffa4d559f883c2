/*
 * Widens a packed row by looking up each sample by its index.
 */
#include "SampleUnpack.h"

#include "PackedSamples.h"

namespace geospot_python {

void unpackSamples(const std::uint8_t* packed, int bits, std::size_t count, std::uint8_t* out) {
    const auto width = static_cast<unsigned>(bits);
    // Rounds up: 5 samples of 3 bits take 2 bytes.
    const std::size_t bytes = (count * width + 7) / 8;
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::uint8_t>(geospot_tool::packedSample(packed, bytes, i, width));
    }
}

} // namespace geospot_python
