/*
 * Works out how many bytes a delivered row takes, checks whether a colour map is a plain grey
 * ramp, and turns tag codes and floats into text.
 */
#include "ImageInfo.h"

#include <geospot/ImageTags.h>

#include <charconv>
#include <cmath>

namespace geospot_client {

bool ImageInfo::greyRampMap() const {
    for (std::size_t i = 0; i < colourMap.size(); ++i) {
        const Colour& c = colourMap[i];
        // Entry 100 has to be 100, 100, 100; a single differing component anywhere means the map
        // is no ramp.
        if (c.r != i || c.g != i || c.b != i) return false;
    }
    return true;
}

std::uint64_t ImageInfo::rowBytes() const {
    // Keeps a negative width from the unsigned cast below, where it would become enormous.
    if (width <= 0) return 0;
    const auto w = static_cast<std::uint64_t>(width);
    if (threeBands()) return 3 * w;  // one byte per band per pixel, whatever NBITS says
    if (bitsPerSample <= 0) return 0;
    // Rounds up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2.
    return (w * static_cast<std::uint64_t>(bitsPerSample) + 7) / 8;
}

const char* photometricWord(std::int32_t code) {
    switch (code) {
    case 0: return "grey, white is zero";
    case 1: return "grey, black is zero";
    case image_tags::photometricRgb: return "RGB";
    case image_tags::photometricPalette: return "palette colour";
    default: return "unknown";
    }
}

const char* resolutionUnitWord(std::int32_t code) {
    switch (code) {
    case image_tags::unitNone: return "none";
    case image_tags::unitInch: return "inch";
    case image_tags::unitCentimetre: return "centimetre";
    default: return "unknown";
    }
}

std::string shortestReal(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminating NUL, so the end pointer it returns sets the length.
    return std::string(buf, result.ptr);
}

} // namespace geospot_client
