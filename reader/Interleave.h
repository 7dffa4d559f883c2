// Three band rows into one row of pixels: out[3i + k] = band k[i].
#pragma once

#include <cstddef>
#include <cstdint>

namespace geospot {

// The fastest path this processor offers; the same bytes as the plain loop.
void interleaveBands(const std::uint8_t* band0, const std::uint8_t* band1, const std::uint8_t* band2,
                     std::uint8_t* out, std::size_t columns) noexcept;

// The plain column-by-column loop, the reference the fast paths must match.
void interleaveBandsPlain(const std::uint8_t* band0, const std::uint8_t* band1, const std::uint8_t* band2,
                          std::uint8_t* out, std::size_t columns) noexcept;

// The paths one by one, for tests and benchmarks. A path may be used only
// where interleavePathAvailable says so; each hands the columns its blocks do
// not cover to the next smaller one.
enum class InterleavePath { plain, sse41, avx2 };
bool interleavePathAvailable(InterleavePath path) noexcept;
void interleaveBandsWith(InterleavePath path, const std::uint8_t* band0, const std::uint8_t* band1,
                         const std::uint8_t* band2, std::uint8_t* out, std::size_t columns) noexcept;

} // namespace geospot
