// PNG, TIFF and PNM files read back with their own libraries, raw: palette
// indices, samples and colour maps as stored, no transformation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tool_tests {

struct DecodedImage {
    enum class Kind { grey, rgb, palette };
    Kind kind = Kind::grey;
    int width = 0, height = 0, bitDepth = 0;
    bool bigEndianSamples = true;              // 16-bit samples: PNG and PNM big-endian, TIFF host order
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<std::array<std::uint16_t, 3>> colourMap;  // PNG PLTE as stored (8-bit), TIFF ColorMap (16-bit)

    bool hasDensity = false;                   // PNG pHYs in pixels per metre
    std::uint32_t xPerMetre = 0, yPerMetre = 0;

    bool hasResolutionUnit = false;            // TIFF
    int resolutionUnit = 0;
    bool hasXResolution = false, hasYResolution = false;
    float xResolution = 0, yResolution = 0;
    int tiffCompression = 0, tiffPredictor = 0;  // TIFF codes as stored
    int tiffSampleFormat = 1;                  // 1 unsigned, 2 signed, 3 IEEE float
    int maxval = 0;                            // PNM

    int channels() const { return kind == Kind::rgb ? 3 : 1; }
    std::uint32_t sample(int x, int y, int channel) const;
};

DecodedImage decodePng(const std::string& path);   // throws std::runtime_error
DecodedImage decodeTiff(const std::string& path);
DecodedImage decodePnm(const std::string& path);

} // namespace tool_tests
