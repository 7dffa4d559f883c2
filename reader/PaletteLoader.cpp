// The colour map of a single-band image: the ".clr" file beside the pixel
// file, else the ".pal" file, else the grey ramp.
#include "header/SiblingPath.h"
#include "host/HostFile.h"
#include "host/Limits.h"
#include "platform/ClassLibraryExceptions.h"
#include "platform/TextFile.h"
#include "reader/GeoSpotReader.h"
#include "reader/PaletteText.h"

namespace geospot {

namespace {

using platform::TextLoad;

// Reads the palette file with the given extension beside the pixel file.
TextLoad loadSibling(HostFile* file, const char* extension, platform::TextFile& text) {
    CString name;
    if (!siblingPath(file->path(), extension, name)) return TextLoad::notOpened;
    return text.load(name, host_limits::kLargestHeaderText);
}

} // namespace

bool GeoSpotReader::loadPalette() {
    fillGreyRamp(record.palette);
    return platform::absorbMemoryFailure(false, [&] {
        platform::TextFile text;
        TextLoad loaded = loadSibling(file, ".clr", text);
        if (loaded == TextLoad::notOpened) loaded = loadSibling(file, ".pal", text);
        if (loaded != TextLoad::loaded) return true;
        if (!parsePaletteText(text.text(), text.length(), record.palette)) fillGreyRamp(record.palette);
        return true;
    });
}

} // namespace geospot
