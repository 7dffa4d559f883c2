// The picture that a faithful conversion of a sample shows, as a PNM file
// (P6 for colour, P5 for grey): what `geospot convert --format ppm` must
// write for it, byte for byte.
#pragma once

#include <string>

#include "SampleDesign.h"

namespace samples {

// Grey when the colour map adds nothing (8 bits with the grey ramp; 1, 2 or
// 4 bits without a palette file, scaled to 8 bits in PNM) or cannot index the
// samples (16 and 32 bits); a palette otherwise.
enum class ColourModel { rgb, grey, palette };
ColourModel colourModelOf(const SampleDesign& design);

void writeExpectedPnm(const SampleDesign& design, const std::string& path);

} // namespace samples
