// Image attributes keyed by TIFF tag numbers, answered from the record.
#include <cstdint>

#include "reader/GeoSpotReader.h"

namespace geospot {

namespace {

enum Tag : int {
    imageWidth = 256,
    imageLength = 257,
    bitsPerSample = 258,
    photometricInterpretation = 262,
    samplesPerPixel = 277,
    xResolution = 282,
    yResolution = 283,
    resolutionUnit = 296,
    colorMap = 320,
};

constexpr std::int32_t kPhotometricRgb = 2;
constexpr std::int32_t kPhotometricPalette = 3;

int storeInt(void* value, std::int32_t v) {
    *static_cast<std::int32_t*>(value) = v;
    return 1;
}

int storeReal(void* value, double v) {
    *static_cast<float*>(value) = static_cast<float>(v);
    return 1;
}

} // namespace

int GeoSpotReader::getTag(int tag, void* value) {
    switch (tag) {
    case imageWidth: return storeInt(value, record.ncols);
    case imageLength: return storeInt(value, record.nrows);
    case bitsPerSample: return storeInt(value, record.nbits);
    case photometricInterpretation:
        return storeInt(value, record.nbands == 1 ? kPhotometricPalette : kPhotometricRgb);
    case samplesPerPixel: return storeInt(value, record.nbands);
    case xResolution: return storeReal(value, record.xResolution);
    case yResolution: return storeReal(value, record.yResolution);
    case resolutionUnit: return storeInt(value, record.resolutionUnit);
    case colorMap:
        *static_cast<const PaletteEntry**>(value) = record.palette;
        return 1;
    default: return 0;
    }
}

} // namespace geospot
