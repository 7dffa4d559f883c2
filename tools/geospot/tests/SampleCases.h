// Generated images for the end-to-end tests: the bundled samples and the
// layouts around them (band orders, band-row fillers, packed depths, widths
// that end inside a byte or a vector block).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "SampleDesign.h"
#include "StandardSamples.h"

namespace tool_tests {

struct SampleCase {
    std::string name;
    samples::SampleDesign design;
};

// Test names show the case, not its bytes.
inline void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

inline std::vector<SampleCase> sampleCases() {
    std::vector<SampleCase> cases;
    for (const auto& s : samples::standardSamples()) cases.push_back({s.name, s.design});

    samples::SampleDesign s;
    s.picture = samples::Picture::scene;
    s.nbands = 3;
    s.bandRgb = 123;
    s.recordSkipBytes = 3;
    s.width = 37;
    s.height = 21;
    cases.push_back({"rgbInFileOrderWithFillers", s});

    s = {};
    s.picture = samples::Picture::shapes;
    s.nbits = 1;
    s.width = 13;
    s.height = 9;
    s.paletteFile = samples::PaletteFile::clr;
    cases.push_back({"oneBitClr", s});

    s = {};
    s.picture = samples::Picture::bars;
    s.nbits = 2;
    s.width = 10;
    s.height = 6;
    s.paletteFile = samples::PaletteFile::pal;
    s.skipBytes = 3;
    cases.push_back({"twoBitPalWithPrefix", s});

    s = {};
    s.picture = samples::Picture::ramp;
    s.nbits = 4;
    s.width = 7;
    s.height = 5;
    cases.push_back({"fourBitGreyRampOddWidth", s});

    s = {};
    s.picture = samples::Picture::ramp;
    s.nbits = 16;
    s.width = 50;
    s.height = 12;
    s.mapUnits = "meters";
    s.xdim = 0.5;
    s.ydim = 0.25;
    cases.push_back({"sixteenBitGrey", s});

    s = {};
    s.picture = samples::Picture::terrain;
    s.width = 33;
    s.height = 17;
    s.skipBytes = 5;
    s.mapUnits = "inches";
    s.xdim = 0.5;
    s.ydim = 0.125;
    cases.push_back({"eightBitGreyWithPrefix", s});
    return cases;
}

} // namespace tool_tests
