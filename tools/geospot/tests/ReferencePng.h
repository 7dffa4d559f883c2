// libpng's own encoding of a decoded PNG's rows, all five filters allowed:
// the size the parallel PNG writer is held against.
#pragma once

#include <cstddef>

#include "Decoders.h"

namespace tool_tests {

// Bytes of the PNG that libpng writes for the image at this zlib level, with
// its default strategy. Throws std::runtime_error.
std::size_t libpngAllFiltersSize(const DecodedImage& png, int level);

} // namespace tool_tests
