#include "StandardSamples.h"

namespace samples {

namespace {

std::vector<NamedSample> makeSamples() {
    std::vector<NamedSample> list;

    NamedSample rgb{"rgb", "scene", "three bands stored blue, green, red; a red sun over green fields under a blue sky", {}};
    rgb.spec.picture = Picture::scene;
    rgb.spec.width = 160;
    rgb.spec.height = 120;
    rgb.spec.nbands = 3;
    rgb.spec.bandRgb = 321;
    rgb.spec.mapUnits = "meters";
    rgb.spec.xdim = 0.25;
    rgb.spec.ydim = 0.25;
    list.push_back(rgb);

    NamedSample clr{"clr", "terrain", "8-bit with a .clr palette; two hills in a sea, coloured by height", {}};
    clr.spec.picture = Picture::terrain;
    clr.spec.width = 128;
    clr.spec.height = 96;
    clr.spec.paletteFile = PaletteFile::clr;
    clr.spec.mapUnits = "feet";
    clr.spec.xdim = 2;
    clr.spec.ydim = 2;
    list.push_back(clr);

    NamedSample pal{"pal", "shapes", "8-bit with a .pal palette and a 64-byte prefix; a square, a disc and a triangle", {}};
    pal.spec.picture = Picture::shapes;
    pal.spec.width = 120;
    pal.spec.height = 90;
    pal.spec.paletteFile = PaletteFile::pal;
    pal.spec.skipBytes = 64;
    list.push_back(pal);

    NamedSample grey{"grey", "ramp", "8-bit without palette: a grey ramp, reversed in the middle third", {}};
    grey.spec.picture = Picture::ramp;
    grey.spec.width = 256;
    grey.spec.height = 48;
    list.push_back(grey);

    NamedSample nibble{"4bit", "bars", "4-bit with a .clr palette; sixteen coloured bars, reversed in the lower half", {}};
    nibble.spec.picture = Picture::bars;
    nibble.spec.width = 96;
    nibble.spec.height = 64;
    nibble.spec.nbits = 4;
    nibble.spec.paletteFile = PaletteFile::clr;
    nibble.spec.mapUnits = "inches";
    nibble.spec.xdim = 0.01;
    nibble.spec.ydim = 0.01;
    list.push_back(nibble);

    return list;
}

} // namespace

const std::vector<NamedSample>& standardSamples() {
    static const std::vector<NamedSample> list = makeSamples();
    return list;
}

const NamedSample* findSample(const std::string& kind) {
    for (const NamedSample& s : standardSamples()) {
        if (s.kind == kind) return &s;
    }
    return nullptr;
}

} // namespace samples
