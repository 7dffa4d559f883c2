// Three band rows into one row of pixels: out[3i + k] = band k[i].
#pragma once

#include <cstddef>
#include <cstdint>

namespace geospot {

void interleaveBands(const std::uint8_t* band0, const std::uint8_t* band1, const std::uint8_t* band2,
                     std::uint8_t* out, std::size_t columns) noexcept;

// The plain column-by-column loop, the reference the fast path must match.
void interleaveBandsPlain(const std::uint8_t* band0, const std::uint8_t* band1, const std::uint8_t* band2,
                          std::uint8_t* out, std::size_t columns) noexcept;

} // namespace geospot
