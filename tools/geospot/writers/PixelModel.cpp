#include "PixelModel.h"

#include "ImageErrors.h"

namespace geospot_tool {

PixelModel pixelModelOf(const ImageInfo& info, OutputFormat format) {
    if (format == OutputFormat::raw) return PixelModel{};
    if (info.width < 1 || info.height < 1) throw ImageError("has no pixels to convert");
    const int bits = info.bitsPerSample;
    if (info.threeBands()) {
        if (bits != 8) {
            throw ImageError("NBITS " + std::to_string(bits) +
                             " cannot be converted: three-band images are read 8 bits per sample, so only NBITS 8 "
                             "converts faithfully");
        }
        return PixelModel{ColourModel::rgb, 8, 0};
    }
    if (bits == 16) return PixelModel{ColourModel::grey, 16, 0};
    if (bits == 32 && format == OutputFormat::tiff) return PixelModel{ColourModel::grey, 32, 0};
    if (bits == 8 && info.greyRampMap()) return PixelModel{ColourModel::grey, 8, 0};
    if (bits == 1 || bits == 2 || bits == 4 || bits == 8) return PixelModel{ColourModel::palette, bits, 1 << bits};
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
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return false;
    return parseFormat(name.substr(dot + 1), format);
}

bool streamableFormat(OutputFormat format) { return format != OutputFormat::tiff; }

} // namespace geospot_tool
