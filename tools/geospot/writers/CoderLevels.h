// The coders whose level a user may choose, the levels each takes and the
// one it uses when none is given: the one rule the option parser, the
// writers, --help and the manual follow.
#pragma once

#include <string>

#include "PixelModel.h"
#include "TiffCompression.h"

namespace geospot_tool {

struct CoderLevels {
    OutputFormat format;
    TiffCompression compression;  // of a TIFF; PNG has one coder
    const char* name;             // as --help names it: "png", "tiff deflate", ...
    const char* title;            // as the manual names it: "PNG", "TIFF deflate", ...
    int lowest;
    int highest;
    int byDefault;
};

inline constexpr CoderLevels kCoderLevels[] = {
    {OutputFormat::png, TiffCompression::none, "png", "PNG", 0, 9, 6},  // 0 stores; see PngBlockDeflater.h
    {OutputFormat::tiff, TiffCompression::deflate, "tiff deflate", "TIFF deflate", 1, 9, 6},
    {OutputFormat::tiff, TiffCompression::zstd, "tiff zstd", "TIFF zstd", 1, 22, 3},  // zstd's levels and default
};

// The coder a level applies to for this output; null for outputs without levels.
const CoderLevels* coderLevelsOf(OutputFormat format, TiffCompression compression);

// The level a coder uses: `level`, or its default for -1. Throws WriteError
// for a level outside the coder's range.
int levelToUse(const CoderLevels& coder, int level);

// "png 0-9, tiff deflate 1-9, tiff zstd 1-22": every coder's range, for --help.
std::string levelRangesText();

} // namespace geospot_tool
