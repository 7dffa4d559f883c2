// Running one image through the loaded DLL as a host does: analyzer,
// identify, reader, open, tags.
#pragma once

#include <cstdint>
#include <memory>

#include "support/Fixtures.h"
#include "host/HostCodes.h"
#include "host/ImageTags.h"

namespace wintest {

using namespace host_codes;
using namespace image_tags;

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
const ColorMapEntry* tagColorMap(FileReader& reader);

} // namespace wintest
