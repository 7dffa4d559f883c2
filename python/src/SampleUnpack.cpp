#include "SampleUnpack.h"

namespace geospot_python {

void unpackSamples(const std::uint8_t* packed, int bits, std::size_t count, std::uint8_t* out) {
    const auto width = static_cast<unsigned>(bits);
    const unsigned mask = (1u << width) - 1u;
    const std::size_t bytes = (count * width + 7) / 8;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t bit = i * width;
        const std::size_t at = bit / 8;
        // A sample of 3, 5, 6 or 7 bits may run on into the next byte.
        const unsigned window = (static_cast<unsigned>(packed[at]) << 8) | (at + 1 < bytes ? packed[at + 1] : 0u);
        const unsigned shift = 16u - width - static_cast<unsigned>(bit % 8);
        out[i] = static_cast<std::uint8_t>((window >> shift) & mask);
    }
}

} // namespace geospot_python
