/*
 * Holds the fixed table of bundled samples and looks them up by kind. The table is built on the
 * first call to standardSamples and then kept, so findSample can hand out pointers into it.
 * Entries set what differs from the SampleDesign defaults, so changing a default also changes
 * these samples.
 */
#include "StandardSamples.h"

namespace samples {

namespace {

std::vector<NamedSample> makeSamples() {
    std::vector<NamedSample> list;

    NamedSample rgb{"rgb", "scene", "three bands stored blue, green, red; a red sun over green fields under a blue sky", {}};
    rgb.design.picture = Picture::scene;
    rgb.design.width = 160;
    rgb.design.height = 120;
    rgb.design.nbands = 3;
    rgb.design.bandRgb = 321;
    rgb.design.mapUnits = "meters";
    rgb.design.xdim = 0.25;
    rgb.design.ydim = 0.25;
    list.push_back(rgb);

    NamedSample clr{"clr", "terrain", "8-bit with a .clr palette; two hills in a sea, coloured by height", {}};
    clr.design.picture = Picture::terrain;
    clr.design.width = 128;
    clr.design.height = 96;
    clr.design.paletteFile = PaletteFile::clr;
    clr.design.mapUnits = "feet";
    clr.design.xdim = 2;
    clr.design.ydim = 2;
    list.push_back(clr);

    NamedSample pal{"pal", "shapes", "8-bit with a .pal palette and a 64-byte prefix; a square, a disc and a triangle", {}};
    pal.design.picture = Picture::shapes;
    pal.design.width = 120;
    pal.design.height = 90;
    pal.design.paletteFile = PaletteFile::pal;
    // Pixel data starts at byte 64 of the file, and the header says so with SKIPBYTES.
    pal.design.skipBytes = 64;
    list.push_back(pal);

    NamedSample grey{"grey", "ramp", "8-bit without palette: a grey ramp, reversed in the middle third", {}};
    grey.design.picture = Picture::ramp;
    grey.design.width = 256;
    grey.design.height = 48;
    list.push_back(grey);

    NamedSample nibble{"4bit", "bars", "4-bit with a .clr palette; sixteen coloured bars, reversed in the lower half", {}};
    nibble.design.picture = Picture::bars;
    nibble.design.width = 96;
    nibble.design.height = 64;
    // 96 samples of 4 bits fill 48 bytes exactly, so the header needs no BANDROWBYTES line. The
    // palette file still lists 256 colours, of which 4-bit samples can address the first 16.
    nibble.design.nbits = 4;
    nibble.design.paletteFile = PaletteFile::clr;
    nibble.design.mapUnits = "inches";
    nibble.design.xdim = 0.01;
    nibble.design.ydim = 0.01;
    list.push_back(nibble);

    return list;
}

} // namespace

// The reference and its elements stay valid until the program ends, since the list is const.
const std::vector<NamedSample>& standardSamples() {
    static const std::vector<NamedSample> list = makeSamples();
    return list;
}

// The match is exact and case-sensitive, and the first entry of a kind wins.
const NamedSample* findSample(const std::string& kind) {
    for (const NamedSample& s : standardSamples()) {
        if (s.kind == kind) return &s;
    }
    return nullptr;
}

} // namespace samples
