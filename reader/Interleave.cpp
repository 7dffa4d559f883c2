#include "reader/Interleave.h"

namespace geospot {

void interleaveBandsPlain(const std::uint8_t* band0, const std::uint8_t* band1, const std::uint8_t* band2,
                          std::uint8_t* out, std::size_t columns) noexcept {
    for (std::size_t i = 0; i < columns; ++i) {
        out[3 * i] = band0[i];
        out[3 * i + 1] = band1[i];
        out[3 * i + 2] = band2[i];
    }
}

void interleaveBands(const std::uint8_t* band0, const std::uint8_t* band1, const std::uint8_t* band2,
                     std::uint8_t* out, std::size_t columns) noexcept {
    interleaveBandsPlain(band0, band1, band2, out, columns);
}

} // namespace geospot
