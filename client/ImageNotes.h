// What a host of ours notices about an image beyond its tags: which palette
// file the module read, a palette file it ignored or could not read, how the
// samples are stored (PIXELTYPE, BYTEORDER), and header keywords that the
// module does not follow, so that its pixels will be wrong. The header and
// palette texts are looked at only for these notes; the image is what the
// module says.
#pragma once

#include <string>
#include <vector>

#include "ImageInfo.h"
#include "StoredSamples.h"

namespace geospot_client {

struct ImageNotes {
    std::string paletteFile;    // the palette file the module read; empty when none
    std::string ignoredPalette; // a palette file present but not used: the grey ramp took its place
    std::string ignoredWhy;     // why, in words
    SampleFormat samples;       // as the header says the pixel file stores them
    std::vector<std::string> warnings;  // one sentence each, for standard error
};

ImageNotes notesOn(const std::string& pixelPath, const ImageInfo& info);

} // namespace geospot_client
