// Samples narrower than a byte, as a one-band row holds them (packed from
// the high bit down), spread into one byte each.
#pragma once

#include <cstddef>
#include <cstdint>

namespace geospot_python {

// Writes count samples of bits (1 to 7) each from packed into out, one
// sample value per byte. packed holds (count * bits + 7) / 8 bytes.
void unpackSamples(const std::uint8_t* packed, int bits, std::size_t count, std::uint8_t* out);

} // namespace geospot_python
