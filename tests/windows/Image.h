// Running one image through the loaded DLL as a host does: analyzer,
// identify, reader, open, tags.
#pragma once

#include <cstdint>
#include <memory>

#include "Fixtures.h"
#include "analyzer/HeaderRecord.h"

namespace wintest {

enum Tag : int {
    imageWidth = 256,
    imageLength = 257,
    bitsPerSample = 258,
    photometric = 262,
    samplesPerPixel = 277,
    xResolutionTag = 282,
    yResolutionTag = 283,
    resolutionUnitTag = 296,
    colorMap = 320,
};

struct OpenedImage {
    std::unique_ptr<FileAnalyzer> analyzer;
    std::unique_ptr<FileReader> reader;
    int identified = 0;
    int opened = 0;
};

// Identifies file with a fresh analyzer and, when recognised, makes and opens a reader.
OpenedImage openImage(HostFile& file, int mode = 0);

std::int32_t tagInt(FileReader& reader, int tag);
float tagReal(FileReader& reader, int tag);
const geospot::PaletteEntry* tagColorMap(FileReader& reader);

} // namespace wintest
