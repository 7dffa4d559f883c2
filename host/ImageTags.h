// The attributes a reader answers through FileReader::getTag, keyed by TIFF
// 6.0 tag numbers, and the TIFF codes of the answers.
#pragma once

#include <cstdint>

namespace image_tags {

enum Tag : int {
    imageWidth = 256,                 // int32: pixels per row
    imageLength = 257,                // int32: rows
    bitsPerSample = 258,              // int32
    photometricInterpretation = 262,  // int32: a Photometric code
    samplesPerPixel = 277,            // int32: bands
    xResolution = 282,                // float: pixels per unit
    yResolution = 283,                // float: pixels per unit
    resolutionUnit = 296,             // int32: a ResolutionUnit code
    colorMap = 320,                   // const ColorMapEntry*: 256 entries, valid while the reader lives
};

// One colour of the map: three components in the palette file's column
// order, then 255. A three-band reader loads no palette: its map is all 0.
struct ColorMapEntry {
    std::uint8_t c0;
    std::uint8_t c1;
    std::uint8_t c2;
    std::uint8_t alpha;
};
static_assert(sizeof(ColorMapEntry) == 4, "a colour map entry is four bytes");

inline constexpr int kColorMapEntries = 256;

enum Photometric : std::int32_t {
    photometricRgb = 2,
    photometricPalette = 3,
};

enum ResolutionUnit : std::int32_t {
    unitNone = 1,
    unitInch = 2,
    unitCentimetre = 3,
};

} // namespace image_tags
