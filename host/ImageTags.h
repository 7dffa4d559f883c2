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
    colorMap = 320,                   // address of 256 entries of four bytes (c0, c1, c2, 255)
};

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
