// The description of one GeoSPOT sample image of our own making, and the
// pixels that a reader of it must deliver.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace samples {

enum class Picture { scene, terrain, shapes, ramp, bars };
enum class PaletteFile { none, clr, pal };

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
using Palette = std::array<Rgb, 256>;

struct SampleDesign {
    Picture picture = Picture::ramp;
    int width = 64;
    int height = 48;
    int nbits = 8;             // single band: 1, 2, 4, 8, 16 or 32 (little-endian); three bands: 8
    int nbands = 1;            // 1 or 3
    int bandRgb = 321;         // three bands: 123 stores red, green, blue; 321 blue, green, red
    int skipBytes = 0;         // prefix ahead of the first row
    int recordSkipBytes = 0;   // three bands: filler ahead of each band row
    PaletteFile paletteFile = PaletteFile::none;
    std::string mapUnits;      // empty: no MAPUNITS line
    double xdim = 0.0;         // 0: no XDIM line
    double ydim = 0.0;         // 0: no YDIM line
};

// Bytes of one band row as stored: samples packed from the high bit down.
std::size_t bandRowBytes(const SampleDesign& design);
// Bytes of one delivered row: 3 x width for three bands, else one band row.
std::size_t deliveredRowBytes(const SampleDesign& design);
std::uint32_t maxSample(const SampleDesign& design);

// Channel 0..2 (red, green, blue) of a three-band image, or channel 0 of a
// single-band one, at column x of row y.
std::uint32_t sampleAt(const SampleDesign& design, int x, int y, int channel);

// The colour map a reader reports for a single-band image: the colours of
// its palette file, or the grey ramp without one.
Palette paletteOf(const SampleDesign& design);
Palette greyRamp();

// Row y as a reader delivers it: three bands interleaved red, green, blue;
// a single band packed as stored.
void deliveredRow(const SampleDesign& design, int y, std::vector<std::uint8_t>& out);
// Every row as a reader delivers it, one after another.
std::string deliveredImage(const SampleDesign& design);

} // namespace samples
