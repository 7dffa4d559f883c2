/*
 * Decides whether and how an image can be written in a format, and maps formats to and from their
 * names. pixelModelOf throws ImageError for what it turns away, and asks colourOf for the colour
 * only at 1, 2, 4 and 8 bits, since three-band and 16-bit images are settled before. parseFormat
 * holds the accepted spellings, and formatOfFileName hands it the extension.
 */
#include "PixelModel.h"

#include "ImageErrors.h"

using geospot_client::ImageError;
using geospot_client::ImageInfo;
using geospot_client::ImageNotes;
using geospot_client::PixelType;
using geospot_client::storedValuesTrouble;

namespace geospot_tool {

ColourModel colourOf(const ImageInfo& info, const ImageNotes& notes) {
    if (info.samplesPerPixel != 1) return ColourModel::rgb;
    if (info.bitsPerSample > 8 || notes.samples.type != PixelType::unsignedInteger) return ColourModel::grey;
    // A palette file's colours stand, even where they are the grey ramp's
    // dark greys for samples narrower than a byte.
    const bool greyRamp = info.greyRampMap() && (info.bitsPerSample == 8 || notes.paletteFile.empty());
    // An 8-bit image whose map is the grey ramp is grey with or without a palette file; a 4-bit
    // one with the same map is grey only without.
    return greyRamp ? ColourModel::grey : ColourModel::palette;
}

PixelModel pixelModelOf(const ImageInfo& info, const ImageNotes& notes, OutputFormat format) {
    // Raw returns ahead of the checks, so an image without pixels or of an odd depth passes too.
    // The model is then just the defaults and says nothing about the image.
    if (format == OutputFormat::raw) return PixelModel{};
    if (info.width < 1 || info.height < 1) throw ImageError("has no pixels to convert");
    const int bits = info.bitsPerSample;
    if (info.threeBands() && bits != 8) {
        throw ImageError("NBITS " + std::to_string(bits) +
                         " cannot be converted: three-band images are read 8 bits per sample, so only NBITS 8 "
                         "converts faithfully");
    }
    const std::string trouble = storedValuesTrouble(info, notes.samples);
    if (!trouble.empty()) throw ImageError(trouble);
    const PixelType type = notes.samples.type;
    if (type != PixelType::unsignedInteger && format != OutputFormat::tiff) {
        throw ImageError(std::string(type == PixelType::signedInteger ? "PIXELTYPE SIGNEDINT" : "PIXELTYPE FLOAT") +
                         " samples cannot be written to " + formatName(format) + ", which holds unsigned integers "
                         "only; convert to tiff or raw");
    }
    if (info.threeBands()) return PixelModel{ColourModel::rgb, 8, 0, type};
    if (bits == 16) return PixelModel{ColourModel::grey, 16, 0, type};
    if (bits == 32 && format == OutputFormat::tiff) return PixelModel{ColourModel::grey, 32, 0, type};
    if (bits == 1 || bits == 2 || bits == 4 || bits == 8) {
        if (colourOf(info, notes) == ColourModel::grey) return PixelModel{ColourModel::grey, bits, 0, type};
        // One entry for each value a sample can take: 1 << 4 = 16 at 4 bits, 256 at 8.
        return PixelModel{ColourModel::palette, bits, 1 << bits, type};
    }
    // Only formats other than tiff get here with 32 bits, as tiff has returned above.
    if (bits == 32) {
        throw ImageError("NBITS 32 cannot be converted to " + std::string(formatName(format)) +
                         ", which holds samples of at most 16 bits; convert to tiff or raw");
    }
    throw ImageError("NBITS " + std::to_string(bits) +
                     " cannot be converted to " + formatName(format) +
                     ": single-band images of 1, 2, 4, 8 or 16 bits can be, and of 32 bits to tiff");
}

const char* formatName(OutputFormat format) {
    switch (format) {
    case OutputFormat::png: return "png";
    case OutputFormat::tiff: return "tiff";
    case OutputFormat::ppm: return "ppm";
    case OutputFormat::raw: return "raw";
    }
    return "";
}

const char* formatExtension(OutputFormat format, const PixelModel& model) {
    switch (format) {
    case OutputFormat::png: return ".png";
    case OutputFormat::tiff: return ".tif";
    case OutputFormat::ppm: return model.colour == ColourModel::grey ? ".pgm" : ".ppm";
    case OutputFormat::raw: return ".raw";
    }
    return "";
}

bool parseFormat(const std::string& name, OutputFormat& format) {
    std::string text = name;
    // Folds ASCII capitals only, whatever the locale, so TIF is read as tif. When no name matches,
    // format keeps the caller's value.
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (text == "png") format = OutputFormat::png;
    else if (text == "tiff" || text == "tif") format = OutputFormat::tiff;
    else if (text == "ppm" || text == "pgm" || text == "pnm") format = OutputFormat::ppm;
    else if (text == "raw") format = OutputFormat::raw;
    else return false;
    return true;
}

bool formatOfFileName(const std::string& name, OutputFormat& format) {
    const auto dot = name.rfind('.');
    // The last dot must come after the last slash: out.d/image has no extension, although its
    // folder has a dot. A name that ends in a dot passes an empty text on, which parseFormat
    // refuses.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return false;
    return parseFormat(name.substr(dot + 1), format);
}

bool streamableFormat(OutputFormat format) { return format != OutputFormat::tiff; }

} // namespace geospot_tool
