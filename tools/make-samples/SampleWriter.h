// Writes a sample as GeoSPOT files: BASE.bil, BASE.hdr and, when it has
// one, its palette file BASE.clr or BASE.pal.
#pragma once

#include <string>

#include "SampleDesign.h"

namespace samples {

std::string headerText(const SampleDesign& design);
std::string paletteText(const Palette& palette);

// Streams the pixel file row by row, so that large images need no memory of
// their size. Throws std::runtime_error when a file cannot be written.
void writeSample(const SampleDesign& design, const std::string& basePath);

} // namespace samples
