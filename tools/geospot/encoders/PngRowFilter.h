// PNG's row filters. With the choice on, each row takes the one of the five
// filters whose output has the smallest sum of absolute values (the bytes
// read as signed), the heuristic libpng applies when it may use them all;
// with it off, rows stay unfiltered, as palette and sub-byte images want.
#pragma once

#include <cstddef>
#include <cstdint>

namespace geospot_tool {

// Writes the filter type byte and rowBytes filtered bytes to out. prior is
// the unfiltered row above, zeros for the first row of the image;
// bytesPerPixel is the distance to the corresponding byte on the left (at least 1).
void filterPngRow(const std::uint8_t* row, const std::uint8_t* prior, std::size_t rowBytes, std::size_t bytesPerPixel,
                  bool choose, std::uint8_t* out);

} // namespace geospot_tool
