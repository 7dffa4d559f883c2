// Per-band minimum, maximum and mean of the samples an image stores: the
// red, green and blue bytes of a three-band image, the samples (palette
// indices for palette images) of a single-band one, as the numbers they are
// (signed, floating point), from rows in the stored-values form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ImageInfo.h"
#include "StoredSamples.h"

namespace geospot_tool {

struct BandStat {
    double minimum = 0;  // every integer sample is exact in a double
    double maximum = 0;
    double mean = 0.0;
};

class BandStats {
public:
    // Throws ImageError for samples it cannot take apart or that are not the stored numbers.
    BandStats(const geospot_client::ImageInfo& info, const geospot_client::SampleFormat& format);
    void addRow(const std::uint8_t* row);
    std::vector<BandStat> result() const;  // empty for an image without pixels

private:
    struct Band {
        double minimum = 0;
        double maximum = 0;
        bool any = false;
        long double sum = 0;
    };
    void take(Band& band, double sample, long double& rowSum) const;
    double sampleAt(const std::uint8_t* row, std::size_t x) const;

    std::size_t width;
    int bits;
    geospot_client::PixelType type;
    bool threeBands;
    std::vector<Band> bands;
    std::uint64_t rows = 0;
};

// "band 1 (red): min 0, max 255, mean 127.5" lines, each indented by two spaces.
std::string statsText(const geospot_client::ImageInfo& info, const std::vector<BandStat>& stats);
// [{"min":0,"max":255,"mean":127.5},...]
std::string statsJson(const std::vector<BandStat>& stats);

} // namespace geospot_tool
