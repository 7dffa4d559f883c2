/*
 * Picks the writer for an output format, and gives the writers two shared helpers: one raises the
 * WriteError that names the output, the other turns a density into whole pixels per metre.
 */
#include "ImageWriter.h"

#include <geospot/ImageTags.h>

#include <cmath>

using geospot_client::ImageInfo;

namespace geospot_tool {

std::unique_ptr<ImageWriter> makeWriter(OutputFormat format, AtomicOutputFile& out, const ImageInfo& info,
                                        const PixelModel& model, const EncodeSettings& settings) {
    switch (format) {
    case OutputFormat::png: return makePngWriter(out, info, model, settings);
    case OutputFormat::tiff: return makeTiffWriter(out, info, model, settings);
    case OutputFormat::ppm: return makePnmWriter(out, info, model, settings);
    case OutputFormat::raw: return makeRawWriter(out, info);
    }
    return nullptr;
}

void failOutput(const std::string& target, const std::string& why) {
    throw WriteError("output " + target + " could not be written: " + why);
}

std::uint32_t pixelsPerMetre(float resolution, std::int32_t unit) {
    double perMetre = 0.0;
    if (unit == image_tags::unitInch) perMetre = static_cast<double>(resolution) / 0.0254;
    else if (unit == image_tags::unitCentimetre) perMetre = static_cast<double>(resolution) * 100.0;
    else return 0;
    // 300 pixels per inch come to 11811.02 and are returned as 11811. A density under 0.5 would
    // round to 0 anyway; NaN and infinity must be caught before lround, whose result for them is
    // unspecified.
    if (!std::isfinite(perMetre) || perMetre < 0.5 || perMetre > 2147483647.0) return 0;
    return static_cast<std::uint32_t>(std::lround(perMetre));
}

} // namespace geospot_tool
