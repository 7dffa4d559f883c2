// The files beside a pixel file that make up its image: the header the
// module reads and the palette files it looks for, named as the module
// names them (the pixel file's name with another extension).
#pragma once

#include <string>

namespace geospot_client {

struct CompanionFiles {
    std::string header;  // NAME.hdr
    std::string clr;     // NAME.clr, read first
    std::string pal;     // NAME.pal, read when the .clr cannot be opened
};

CompanionFiles companionsOf(const std::string& pixelPath);

// ".hdr", ".clr" or ".pal" in any case: a companion, not a pixel file.
bool isCompanionExtension(std::string extension);

// The palette file the module reads for a single-band image: the .clr when
// it opens as a regular file, else the .pal likewise; empty when neither does.
std::string paletteFileRead(const CompanionFiles& companions);

} // namespace geospot_client
