// The description of one GeoSPOT image, filled by the content check and
// completed by a reader's open.
#pragma once

#include <cstdint>

#include "host/ImageTags.h"

namespace geospot {

// Three colour components in the palette file's column order, then 255: the
// entries a host receives as the colour map.
using PaletteEntry = image_tags::ColorMapEntry;

inline constexpr int kPaletteSize = image_tags::kColorMapEntries;

struct HeaderRecord {
    std::int32_t ncols;
    std::int32_t nrows;
    std::int32_t nbits;
    std::int32_t nbands;
    double xResolution;
    double yResolution;
    std::int32_t resolutionUnit;  // TIFF codes: 1 none, 2 inch, 3 centimetre
    std::int32_t bandRowBytes;
    std::int32_t totalRowBytes;
    std::int32_t skipBytes;
    std::int32_t recordSkipBytes;
    std::int32_t bandRgb;
    PaletteEntry palette[kPaletteSize];  // always all kPaletteSize entries
    // Set by the content check: bandRowBytes is the default, which counts the
    // record skip inside each band row; a given BANDROWBYTES counts the band's
    // bytes after it.
    bool bandRowHoldsRecordSkip;
};

} // namespace geospot
