// What the module tells of an opened image, through its nine tags.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <geospot/ImageTags.h>

namespace geospot_client {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct ImageInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerSample = 0;
    std::int32_t samplesPerPixel = 0;
    std::int32_t photometric = 0;     // TIFF codes: 2 RGB, 3 palette colour
    float xResolution = 0.0f;         // pixels per resolution unit
    float yResolution = 0.0f;
    std::int32_t resolutionUnit = 0;  // TIFF codes: 1 none, 2 inch, 3 centimetre
    std::array<Colour, image_tags::kColorMapEntries> colourMap{};

    bool threeBands() const { return samplesPerPixel == 3; }
    // The colour map maps every index to the grey of the same level.
    bool greyRampMap() const;
    // Bytes of one row as the module delivers it.
    std::uint64_t rowBytes() const;
};

const char* photometricWord(std::int32_t code);
const char* resolutionUnitWord(std::int32_t code);  // "inch", "centimetre", "none", ...
// A float in its shortest form that reads back as the same float.
std::string shortestReal(float value);

} // namespace geospot_client
