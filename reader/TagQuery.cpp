// Image attributes keyed by TIFF tag numbers, answered from the record.
#include <cmath>
#include <cstdint>
#include <limits>

#include "host/HostCodes.h"
#include "host/ImageTags.h"
#include "reader/GeoSpotReader.h"

namespace geospot {

namespace {

using namespace image_tags;
using host_codes::failed;
using host_codes::succeeded;

int storeInt(void* value, std::int32_t v) {
    *static_cast<std::int32_t*>(value) = v;
    return succeeded;
}

// Nearest 32-bit real, with IEEE rounding: from half a step past the largest
// finite value on, the answer is infinite. Spelt out so that no conversion
// ever leaves the 32-bit range.
float narrow(double v) noexcept {
    constexpr double kLargest = static_cast<double>(std::numeric_limits<float>::max());
    constexpr double kOverflow = 0x1.ffffffp127;  // kLargest plus half its last step
    const double magnitude = std::fabs(v);
    if (magnitude >= kOverflow) return static_cast<float>(std::copysign(HUGE_VAL, v));
    if (magnitude > kLargest) return static_cast<float>(std::copysign(kLargest, v));
    return static_cast<float>(v);
}

int storeReal(void* value, double v) {
    *static_cast<float*>(value) = narrow(v);
    return succeeded;
}

} // namespace

int GeoSpotReader::getTag(int tag, void* value) {
    switch (tag) {
    case imageWidth: return storeInt(value, record.ncols);
    case imageLength: return storeInt(value, record.nrows);
    case bitsPerSample: return storeInt(value, record.nbits);
    case photometricInterpretation:
        return storeInt(value, record.nbands == 1 ? photometricPalette : photometricRgb);
    case samplesPerPixel: return storeInt(value, record.nbands);
    case xResolution: return storeReal(value, record.xResolution);
    case yResolution: return storeReal(value, record.yResolution);
    case resolutionUnit: return storeInt(value, record.resolutionUnit);
    case colorMap:
        *static_cast<const PaletteEntry**>(value) = record.palette;
        return succeeded;
    default: return failed;
    }
}

} // namespace geospot
