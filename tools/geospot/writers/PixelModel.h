// How an image's delivered rows become pixels of an output file: RGB, grey
// or palette, at which depth. All writers follow the same model.
#pragma once

#include <string>

#include "ImageInfo.h"

namespace geospot_tool {

// raw: the delivered rows, concatenated exactly as the module delivers them.
enum class OutputFormat { png, tiff, ppm, raw };

enum class ColourModel { rgb, grey, palette };

struct PixelModel {
    ColourModel colour = ColourModel::grey;
    int bitDepth = 8;     // per sample: 8 for RGB; 8, 16 or 32 for grey; 1, 2, 4 or 8 for palette
    int paletteSize = 0;  // entries of the colour map that the samples can index
};

// Raw output takes any image as it is delivered. Otherwise: grey when the colour map adds nothing (8 bits with the grey ramp) or cannot
// index the samples (16 bits, and 32 bits in TIFF, the one format that holds
// them); a palette of 2^NBITS entries for 1, 2, 4 and 8 bits. Throws
// ImageError for what the format cannot hold.
PixelModel pixelModelOf(const ImageInfo& info, OutputFormat format);

const char* formatName(OutputFormat format);
// The file name extension for an image of this model in this format.
const char* formatExtension(OutputFormat format, const PixelModel& model);
// False when the text names no format; names are taken in any case.
bool parseFormat(const std::string& text, OutputFormat& format);
// The format a file name's extension stands for; false when it stands for none.
bool formatOfFileName(const std::string& name, OutputFormat& format);
// Formats that need no seeking back, and so can be written to a pipe.
bool streamableFormat(OutputFormat format);

} // namespace geospot_tool
