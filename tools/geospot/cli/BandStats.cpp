/*
 * Gathers minimum, maximum and mean for each band in one pass and formats them as text or JSON.
 * The constructor refuses sample layouts it cannot read, addRow() is then called once per row, and
 * result() divides the sums by the number of samples seen. Each sample is turned into a double and
 * passed to take(), which updates the extremes of its band and a sum kept for the row. The
 * formatting functions work on the finished figures alone and need no BandStats object.
 */
#include "BandStats.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "GeoSpotImage.h"
#include "PackedSamples.h"

using geospot_client::ImageError;
using geospot_client::ImageInfo;
using geospot_client::PixelType;
using geospot_client::SampleFormat;
using geospot_client::packedSample;
using geospot_client::storedValuesTrouble;

namespace geospot_tool {

// A negative width counts as 0, so the conversion to size_t cannot produce a huge row length.
BandStats::BandStats(const ImageInfo& info, const SampleFormat& format)
    : width(info.width > 0 ? static_cast<std::size_t>(info.width) : 0), bits(info.bitsPerSample), type(format.type),
      threeBands(info.threeBands()), bands(info.threeBands() ? 3 : 1) {
    const std::string trouble = storedValuesTrouble(info, format);
    if (!trouble.empty()) throw ImageError(trouble + "; no statistics");
    // Three-band images skip this test because addRow() reads them as one byte per band without
    // looking at bits.
    if (!threeBands && bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 32) {
        throw ImageError("has samples of " + std::to_string(bits) +
                         " bits; statistics are for samples of 1, 2, 4, 8, 16 or 32 bits");
    }
}

void BandStats::take(Band& band, double sample, long double& rowSum) const {
    // The sum is taken before the NaN test, so that a single NaN makes the band's mean NaN as
    // well.
    rowSum += sample;
    if (std::isnan(sample)) return;  // no minimum or maximum; the mean is not a number
    // The first number is accepted whatever it is; compared with the initial 0, a band holding 5
    // and 7 would report a minimum of 0.
    if (!band.any || sample < band.minimum) band.minimum = sample;
    if (!band.any || sample > band.maximum) band.maximum = sample;
    band.any = true;
}

double BandStats::sampleAt(const std::uint8_t* row, std::size_t x) const {
    // Samples wider than a byte come least significant byte first.
    switch (bits) {
    // Byte 0xFF is -1 when signed and 255 otherwise; both branches become int before the
    // conversion to double.
    case 8: return type == PixelType::signedInteger ? static_cast<std::int8_t>(row[x]) : row[x];
    case 16: {
        const auto v = static_cast<std::uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
        return type == PixelType::signedInteger ? static_cast<std::int16_t>(v) : v;
    }
    case 32: {
        // Each byte is widened before its shift, because a byte of 128 or more shifted by 24 does
        // not fit a signed int.
        const std::uint32_t v = static_cast<std::uint32_t>(row[4 * x]) | static_cast<std::uint32_t>(row[4 * x + 1]) << 8 |
                                static_cast<std::uint32_t>(row[4 * x + 2]) << 16 |
                                static_cast<std::uint32_t>(row[4 * x + 3]) << 24;
        if (type == PixelType::signedInteger) return static_cast<std::int32_t>(v);
        if (type == PixelType::floatingPoint) {
            float f = 0;
            // Copying the bits reads them as a float without breaking the aliasing rules.
            std::memcpy(&f, &v, sizeof f);
            return f;
        }
        return v;
    }
    default: {  // 1, 2 or 4 bits
        // The row size is rounded up to whole bytes: 10 samples of 2 bits give (20 + 7) / 8 = 3.
        const auto sampleBits = static_cast<unsigned>(bits);
        return packedSample(row, (width * sampleBits + 7) / 8, x, sampleBits);
    }
    }
}

// The row must hold width samples for each band; no length is passed to check it against.
void BandStats::addRow(const std::uint8_t* row) {
    ++rows;
    if (threeBands) {
        // Adding up a row by itself first keeps small samples from being rounded away against a
        // large running total.
        long double sums[3] = {};
        for (std::size_t x = 0; x < width; ++x) {
            for (std::size_t b = 0; b < 3; ++b) {
                const std::uint8_t v = row[3 * x + b];
                take(bands[b], type == PixelType::signedInteger ? static_cast<std::int8_t>(v) : v, sums[b]);
            }
        }
        for (std::size_t b = 0; b < 3; ++b) bands[b].sum += sums[b];
        return;
    }
    long double sum = 0;
    Band& band = bands[0];
    for (std::size_t x = 0; x < width; ++x) take(band, sampleAt(row, x), sum);
    band.sum += sum;
}

std::vector<BandStat> BandStats::result() const {
    std::vector<BandStat> out;
    // The count comes from the rows added, not from the image height, and multiplying as long
    // double avoids integer overflow.
    const long double samples = static_cast<long double>(rows) * static_cast<long double>(width);
    // Returning here also avoids a division by zero.
    if (samples == 0) return out;
    // A band of nothing but NaN has no minimum or maximum: NaN, not the 0 they start from.
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (const Band& b : bands) {
        out.push_back(BandStat{b.any ? b.minimum : none, b.any ? b.maximum : none, static_cast<double>(b.sum / samples)});
    }
    return out;
}

namespace {
// 127.5 stays 127.5, while 1234567 becomes 1.23457e+06.
std::string meanText(double mean) {  // six digits for reading
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", mean);
    return buf;
}
// The shortest text that reads back as the same double; a whole number of up
// to 2^53, as integer samples are, in digits (-150000000, not -1.5e+08).
std::string exactText(double value) {
    char buf[32];
    // NaN fails the first comparison and infinity is too large, so both take the general form and
    // come out as nan and inf.
    const bool whole = std::fabs(value) <= 9007199254740992.0 && std::trunc(value) == value;
    const auto end = (whole ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                            : std::to_chars(buf, buf + sizeof buf, value)).ptr;
    return std::string(buf, end);
}
// JSON has no infinity or NaN, which floating-point samples may hold.
std::string jsonNumber(double value) { return std::isfinite(value) ? exactText(value) : "null"; }
} // namespace

// The colour names cover three bands, so for a three-band image stats must have no more entries
// than that.
std::string statsText(const ImageInfo& info, const std::vector<BandStat>& stats) {
    if (stats.empty()) return "  statistics: no pixels\n";
    static const char* const kColours[] = {" (red)", " (green)", " (blue)"};
    std::string out;
    for (std::size_t b = 0; b < stats.size(); ++b) {
        out += "  band " + std::to_string(b + 1) + (info.threeBands() ? kColours[b] : "") + ": min " +
               exactText(stats[b].minimum) + ", max " + exactText(stats[b].maximum) + ", mean " +
               meanText(stats[b].mean) + "\n";
    }
    return out;
}

// An image without pixels gives []. The mean is written in full here, unlike the six digits of
// statsText().
std::string statsJson(const std::vector<BandStat>& stats) {
    std::string out = "[";
    for (std::size_t b = 0; b < stats.size(); ++b) {
        out += (b == 0 ? "{\"min\":" : ",{\"min\":") + jsonNumber(stats[b].minimum) +
               ",\"max\":" + jsonNumber(stats[b].maximum) + ",\"mean\":" + jsonNumber(stats[b].mean) + "}";
    }
    return out + "]";
}

} // namespace geospot_tool
