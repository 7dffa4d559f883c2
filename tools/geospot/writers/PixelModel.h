// How an image's delivered rows become pixels of an output file: RGB, grey
// or palette, at which depth. All writers follow the same model.
#pragma once

#include <string>

#include "ImageInfo.h"
#include "ImageNotes.h"
#include "StoredSamples.h"

namespace geospot_tool {

// raw: the delivered rows, concatenated exactly as the module delivers them
// (samples in the file's byte order).
enum class OutputFormat { png, tiff, ppm, raw };

enum class ColourModel { rgb, grey, palette };

struct PixelModel {
    ColourModel colour = ColourModel::grey;
    int bitDepth = 8;     // per sample: 8 for RGB; 1, 2, 4, 8, 16 or 32 for grey; 1, 2, 4 or 8 for palette
    int paletteSize = 0;  // entries of the colour map that the samples can index
    geospot_client::PixelType sampleType = geospot_client::PixelType::unsignedInteger;
};

// What the pixels of an image are: RGB for three bands; for one band grey
// when no palette gives the samples colours (the grey ramp of the module
// without a palette file, samples wider than 8 bits, signed or floating
// point samples), else palette. Other band counts: RGB, as the module answers.
ColourModel colourOf(const geospot_client::ImageInfo& info, const geospot_client::ImageNotes& notes);

// Raw output takes any image as it is delivered. Otherwise the colour of
// colourOf at the samples' own depth (grey at 1, 2 and 4 bits is scaled to 8
// bits by the PPM writer, which has no such depth); a palette of 2^NBITS
// entries for 1, 2, 4 and 8 bits. Throws ImageError for what the format
// cannot hold: signed and floating-point samples outside TIFF among them.
PixelModel pixelModelOf(const geospot_client::ImageInfo& info, const geospot_client::ImageNotes& notes,
                        OutputFormat format);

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
