// Recognisable pictures for the samples: a scene in red, green and blue for
// three-band images, and index or level fields with colour maps for
// single-band ones.
#pragma once

#include <cstdint>

#include "SampleDesign.h"

namespace samples {

// The sample of a picture of width x height at x, y, channel 0..2 for the
// scene and 0 otherwise, in 0..maxValue.
std::uint32_t pictureSample(Picture picture, int width, int height, std::uint32_t maxValue, int x, int y,
                            int channel);

// All three channels of the scene at x, y at once, in 0..maxValue.
void sceneSamples(int width, int height, std::uint32_t maxValue, int x, int y, std::uint32_t (&rgb)[3]);

// The colours that a palette file of this picture holds.
Palette pictureColours(Picture picture);

} // namespace samples
