// What geospot notices about an image beyond its tags: which palette file the
// module read, a palette file it ignored, and header keywords that the module
// does not follow, so that its pixels will be wrong. The header and palette
// texts are looked at only for these notes; the image is what the module says.
#pragma once

#include <string>
#include <vector>

#include "ImageInfo.h"

namespace geospot_tool {

struct ImageNotes {
    std::string paletteFile;    // the palette file the module read; empty when none
    std::string ignoredPalette; // a palette file present but not used: the grey ramp took its place
    std::string ignoredWhy;     // why, in words
    std::vector<std::string> warnings;  // one sentence each, for standard error
};

ImageNotes notesOn(const std::string& pixelPath, const ImageInfo& info);

} // namespace geospot_tool
