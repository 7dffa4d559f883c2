#include "BandStats.h"

#include <charconv>
#include <cstdio>

#include "GeoSpotImage.h"
#include "PackedSamples.h"

namespace geospot_tool {

BandStats::BandStats(const ImageInfo& info)
    : width(info.width > 0 ? static_cast<std::size_t>(info.width) : 0), bits(info.bitsPerSample),
      threeBands(info.threeBands()), bands(info.threeBands() ? 3 : 1) {
    if (!threeBands && bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 32) {
        throw ImageError("has samples of " + std::to_string(bits) +
                         " bits; statistics are for samples of 1, 2, 4, 8, 16 or 32 bits");
    }
}

void BandStats::take(Band& band, std::uint32_t sample, std::uint64_t& rowSum) const {
    if (sample < band.minimum) band.minimum = sample;
    if (sample > band.maximum) band.maximum = sample;
    rowSum += sample;
}

void BandStats::addRow(const std::uint8_t* row) {
    ++rows;
    if (threeBands) {
        std::uint64_t sums[3] = {};
        for (std::size_t x = 0; x < width; ++x) {
            for (std::size_t b = 0; b < 3; ++b) take(bands[b], row[3 * x + b], sums[b]);
        }
        for (std::size_t b = 0; b < 3; ++b) bands[b].sum += static_cast<long double>(sums[b]);
        return;
    }
    std::uint64_t sum = 0;  // at most 2^31 samples of 32 bits: fits
    Band& band = bands[0];
    const auto sampleBits = static_cast<unsigned>(bits);
    const std::size_t packedBytes = (width * sampleBits + 7) / 8;  // for samples below 8 bits
    for (std::size_t x = 0; x < width; ++x) {
        std::uint32_t s = 0;
        switch (bits) {
        case 8: s = row[x]; break;
        case 16: s = static_cast<std::uint32_t>(row[2 * x] | row[2 * x + 1] << 8); break;  // least significant byte first
        case 32:
            s = static_cast<std::uint32_t>(row[4 * x]) | static_cast<std::uint32_t>(row[4 * x + 1]) << 8 |
                static_cast<std::uint32_t>(row[4 * x + 2]) << 16 | static_cast<std::uint32_t>(row[4 * x + 3]) << 24;
            break;
        default: s = packedSample(row, packedBytes, x, sampleBits); break;  // 1, 2 or 4 bits
        }
        take(band, s, sum);
    }
    band.sum += static_cast<long double>(sum);
}

std::vector<BandStat> BandStats::result() const {
    std::vector<BandStat> out;
    const long double samples = static_cast<long double>(rows) * static_cast<long double>(width);
    if (samples == 0) return out;
    for (const Band& b : bands) out.push_back(BandStat{b.minimum, b.maximum, static_cast<double>(b.sum / samples)});
    return out;
}

namespace {
std::string meanText(double mean) {  // six digits for reading
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", mean);
    return buf;
}
std::string exactText(double mean) {  // the shortest text that reads back as the same double
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, mean).ptr;
    return std::string(buf, end);
}
} // namespace

std::string statsText(const ImageInfo& info, const std::vector<BandStat>& stats) {
    if (stats.empty()) return "  statistics: no pixels\n";
    static const char* const kColours[] = {" (red)", " (green)", " (blue)"};
    std::string out;
    for (std::size_t b = 0; b < stats.size(); ++b) {
        out += "  band " + std::to_string(b + 1) + (info.threeBands() ? kColours[b] : "") + ": min " +
               std::to_string(stats[b].minimum) + ", max " + std::to_string(stats[b].maximum) + ", mean " +
               meanText(stats[b].mean) + "\n";
    }
    return out;
}

std::string statsJson(const std::vector<BandStat>& stats) {
    std::string out = "[";
    for (std::size_t b = 0; b < stats.size(); ++b) {
        out += (b == 0 ? "{\"min\":" : ",{\"min\":") + std::to_string(stats[b].minimum) +
               ",\"max\":" + std::to_string(stats[b].maximum) + ",\"mean\":" + exactText(stats[b].mean) + "}";
    }
    return out + "]";
}

} // namespace geospot_tool
