// Parsing the text of a ".clr" or ".pal" palette file.
#pragma once

#include "header/HeaderRecord.h"

namespace geospot {

// Entry i is (i, i, i, 255).
void fillGreyRamp(PaletteEntry* palette) noexcept;

// Leading "!" lines are comments; each later line, up to 256, is a data line
// "index c0 c1 c2" whose index is ignored: lines fill entries in file order.
// A line is scanned from its start to the end of the text, so missing numbers
// come from the lines that follow and unreached ones keep the previous line's.
// True, with palette filled, when 256 data lines were read; false otherwise,
// palette then partly written.
bool parsePaletteText(const char* text, int textLength, PaletteEntry* palette) noexcept;

} // namespace geospot
