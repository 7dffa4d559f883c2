// Per-band minimum, maximum and mean of the samples an image delivers: the
// red, green and blue bytes of a three-band image, the samples (palette
// indices for palette images) of a single-band one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ImageInfo.h"

namespace geospot_tool {

struct BandStat {
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    double mean = 0.0;
};

class BandStats {
public:
    explicit BandStats(const ImageInfo& info);  // throws ImageError for samples it cannot take apart
    void addRow(const std::uint8_t* row);
    std::vector<BandStat> result() const;  // empty for an image without pixels

private:
    struct Band {
        std::uint32_t minimum = UINT32_MAX;
        std::uint32_t maximum = 0;
        long double sum = 0;
    };
    void take(Band& band, std::uint32_t sample, std::uint64_t& rowSum) const;

    std::size_t width;
    int bits;
    bool threeBands;
    std::vector<Band> bands;
    std::uint64_t rows = 0;
};

// "band 1 (red): min 0, max 255, mean 127.5" lines, each indented by two spaces.
std::string statsText(const ImageInfo& info, const std::vector<BandStat>& stats);
// [{"min":0,"max":255,"mean":127.5},...]
std::string statsJson(const std::vector<BandStat>& stats);

} // namespace geospot_tool
