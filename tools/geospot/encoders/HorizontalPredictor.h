// TIFF's horizontal differencing (predictor 2) of rows the caller compresses
// itself: each sample becomes its difference from the sample of the same
// channel to its left, modulo the sample's width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace geospot_tool {

// Rows of pixels of `samplesPerPixel` samples of 1, 2 or 4 bytes, little-endian, in place.
// scratch: room for a copy of one row, kept between calls.
void applyHorizontalPredictor(std::uint8_t* rows, std::size_t rowCount, std::size_t rowBytes,
                              unsigned samplesPerPixel, unsigned bytesPerSample, std::vector<std::uint8_t>& scratch);

} // namespace geospot_tool
