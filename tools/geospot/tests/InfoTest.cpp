// geospot info and geospot module: what the module tells, in words and in JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <string>
#include <vector>

#include "SampleDesign.h"
#include "SampleWriter.h"
#include "StandardSamples.h"
#include "TempDir.h"
#include "ToolRun.h"

using namespace tool_tests;
using testing_support::TempDir;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each sample is written and reported by a run of its own. The expected parts are looked for one
// by one anywhere in the output, so the order of the JSON members after the first two is not fixed
// here.
TEST(Info, JsonCarriesTheNineTagsOfEachSample) {
    struct Case {
        const char* kind;
        std::vector<std::string> parts;
    };
    // Between them the samples cover the three resolution units: 3 is the centimetre, 2 the inch
    // and 1 none. The grey sample has no unit and its x resolution is one over its width, 1/256 =
    // 0.00390625.
    const Case cases[] = {
        {"rgb", {"\"width\":160", "\"height\":120", "\"bitsPerSample\":8", "\"samplesPerPixel\":3",
                 "\"photometric\":2", "\"xResolution\":0.04", "\"yResolution\":0.04", "\"resolutionUnit\":3",
                 "\"resolutionUnitName\":\"centimetre\"", "\"colourMap\":\"none (RGB image)\""}},
        {"clr", {"\"samplesPerPixel\":1", "\"photometric\":3", "\"resolutionUnit\":2",
                 "\"colourMap\":\"palette of 256 colours\""}},
        {"grey", {"\"width\":256", "\"xResolution\":0.00390625", "\"resolutionUnit\":1",
                  "\"resolutionUnitName\":\"none\"", "\"colourMap\":\"grey ramp\""}},
        {"4bit", {"\"bitsPerSample\":4", "\"xResolution\":100", "\"yResolution\":100", "\"resolutionUnit\":2"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        samples::writeSample(samples::findSample(c.kind)->design, dir.file(c.kind));
        const ToolResult run = runTool({"info", "--json", dir.file(std::string(c.kind) + ".bil")});
        ASSERT_EQ(run.status, 0) << run.err;
        // rfind with position 0 can only match at the very start, so this asks that the output
        // begins with the file name and the recognised flag.
        EXPECT_EQ(run.out.rfind("{\"file\":\"" + dir.file(std::string(c.kind) + ".bil") + "\",\"recognised\":true", 0),
                  0u)
            << run.out;
        EXPECT_EQ(run.out.back(), '\n');
        for (const std::string& part : c.parts) EXPECT_TRUE(contains(run.out, part)) << part << " in " << run.out;
    }
}

TEST(Info, TextNamesTheUnitInWordsAndKeepsTheOrderOfTheFiles) {
    TempDir dir;
    std::vector<std::string> args = {"info", "-v", "-j", "8"};
    for (const auto& s : samples::standardSamples()) {
        samples::writeSample(s.design, dir.file(s.name));
        args.push_back(dir.file(s.name + ".bil"));
    }
    // One byte and no header beside it: a file that the tool has to refuse while it still reports
    // the others.
    dir.write("bad.bil", "x");
    // Index 4 is just behind the options "info -v -j 8", so the bad file comes first and the good
    // ones after it must still be reported. One refused file is enough to make the exit status 1.
    args.insert(args.begin() + 4, dir.file("bad.bil"));
    const ToolResult run = runTool(args);
    EXPECT_EQ(run.status, 1);
    std::size_t at = 0;
    for (const auto& s : samples::standardSamples()) {
        // Each search starts at the beginning of the output, not at the last match. A report in
        // the wrong place is then found and told as out of order, not as missing. With 8 jobs the
        // files may finish in any order, but they must be printed in the order of the arguments.
        const std::size_t next = run.out.find(dir.file(s.name + ".bil") + ": GeoSPOT image\n");
        ASSERT_NE(next, std::string::npos) << s.name;
        EXPECT_GE(next, at) << s.name << " out of order";
        at = next;
    }
    // These lines come from different samples: the centimetre from rgb, the inch from the clr and
    // 4bit samples.
    EXPECT_TRUE(contains(run.out, "  x resolution       0.04 pixels per centimetre\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "  resolution unit    inch (2)\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "  photometric        palette colour (3)\n")) << run.out;
    EXPECT_TRUE(contains(run.err, dir.file("bad.bil") + ": not a GeoSPOT image")) << run.err;
}

TEST(Info, JsonReportsAFileThatIsNotRecognised) {
    TempDir dir;
    dir.write("bad.bil", "x");
    const ToolResult run = runTool({"info", "--json", dir.file("bad.bil")});
    EXPECT_EQ(run.status, 1);
    // With --json the refusal is part of standard output. The expected text stops before the
    // closing quote, so a reason may follow the words.
    EXPECT_TRUE(contains(run.out, "\"recognised\":false,\"error\":\"not a GeoSPOT image")) << run.out;
}

TEST(Info, OneLinePerFileByDefault) {
    TempDir dir;
    struct Case {
        const char* kind;
        std::string rest;  // after "FILE: "
    };
    // One resolution is printed when x and y agree, and two when they differ. The pal sample is
    // 120 x 90 without a unit, which gives 1/120 and 1/90; the grey one is 256 x 48 and gives
    // 1/256 and 1/48.
    const Case cases[] = {
        {"rgb", "160 x 120, 3 bands of 8 bits, RGB, 0.04 pixels/cm"},
        {"clr", "128 x 96, 1 band of 8 bits, palette colour from " + dir.file("clr.clr") + ", 0.041666668 pixels/inch"},
        {"pal", "120 x 90, 1 band of 8 bits, palette colour from " + dir.file("pal.pal") +
                    ", 0.008333334 x 0.011111111 pixels/unit"},
        {"grey", "256 x 48, 1 band of 8 bits, grey ramp (no palette file), 0.00390625 x 0.020833334 pixels/unit"},
        {"4bit", "96 x 64, 1 band of 4 bits, palette colour from " + dir.file("4bit.clr") + ", 100 pixels/inch"},
    };
    std::vector<std::string> args = {"info"};
    std::string expected;
    for (const Case& c : cases) {
        samples::writeSample(samples::findSample(c.kind)->design, dir.file(c.kind));
        args.push_back(dir.file(std::string(c.kind) + ".bil"));
        expected += dir.file(std::string(c.kind) + ".bil") + ": " + c.rest + "\n";
    }
    const ToolResult run = runTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole output is compared, not parts of it, so an extra line, a changed order or a
    // different separator fails here.
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

// The .clr is read when it opens as a file, else the .pal; info names the one read.
TEST(Info, NamesThePaletteFileTheModuleRead) {
    TempDir dir;
    samples::SampleDesign design = samples::findSample("clr")->design;
    samples::writeSample(design, dir.file("both"));
    const samples::Palette grey = samples::greyRamp();
    // The .pal holds the grey ramp while the .clr beside it holds the sample's own colours. Both
    // files are present, and the .clr has to win.
    dir.write("both.pal", samples::paletteText(grey));
    samples::writeSample(design, dir.file("folder"));
    // The palette moves to the .pal name and a folder takes the .clr name. The .clr then exists
    // but is no file to read, so the .pal must be the one named.
    std::filesystem::rename(dir.file("folder.clr"), dir.file("folder.pal"));
    std::filesystem::create_directory(dir.file("folder.clr"));
    const ToolResult run = runTool({"info", "-v", dir.file("both.bil"), dir.file("folder.bil")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "  colour map         256 colours from " + dir.file("both.clr") + "\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "  palette file       " + dir.file("folder.pal") + "\n")) << run.out;
    const ToolResult json = runTool({"info", "--json", dir.file("both.bil")});
    EXPECT_TRUE(contains(json.out, "\"paletteFile\":\"" + dir.file("both.clr") + "\"")) << json.out;
}

TEST(Info, PaletteListsTheColourMap) {
    TempDir dir;
    const samples::SampleDesign design = samples::findSample("pal")->design;
    samples::writeSample(design, dir.file("p"));
    const samples::Palette palette = samples::paletteOf(design);
    const ToolResult run = runTool({"info", "--palette", dir.file("p.bil")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Both forms are built as one long string from the design's palette, so a match needs every
    // entry, in order, with nothing between them.
    std::string listing = "  colour map (index: red green blue):\n";
    std::string json = "\"palette\":[";
    for (std::size_t k = 0; k < palette.size(); ++k) {
        const auto& c = palette[k];
        listing += "    " + std::to_string(k) + ": " + std::to_string(c.r) + " " + std::to_string(c.g) + " " +
                   std::to_string(c.b) + "\n";
        // The comma goes in front of each entry but the first. The bracket that closes the outer
        // list is added at the comparison, where it also shows that no entry follows the last.
        json += (k ? ",[" : "[") + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "]";
    }
    EXPECT_TRUE(contains(run.out, listing)) << run.out;
    const ToolResult asJson = runTool({"info", "--json", "--palette", dir.file("p.bil")});
    EXPECT_TRUE(contains(asJson.out, json + "]")) << asJson.out;
}

// Minimum, maximum and mean of each band, from the generator's own samples.
TEST(Info, StatsGivesEachBandsMinimumMaximumAndMean) {
    TempDir dir;
    // A 16-bit image, so that samples wider than one byte are counted too; the 4bit sample covers
    // those narrower than a byte.
    samples::SampleDesign wide;
    wide.picture = samples::Picture::ramp;
    wide.nbits = 16;
    wide.width = 40;
    wide.height = 9;
    const samples::SampleDesign designs[] = {samples::findSample("rgb")->design, samples::findSample("4bit")->design,
                                             samples::findSample("clr")->design, wide};
    // The number becomes the file name: s0 is the rgb sample and s1 the 4bit one. The JSON checks
    // after the loop use these names, so the order of the designs matters.
    int n = 0;
    for (const samples::SampleDesign& d : designs) {
        SCOPED_TRACE(n);
        const std::string name = "s" + std::to_string(n++);
        samples::writeSample(d, dir.file(name));
        const ToolResult run = runTool({"info", "--stats", dir.file(name + ".bil")});
        ASSERT_EQ(run.status, 0) << run.err;
        for (int b = 0; b < d.nbands; ++b) {
            // The minimum starts at the largest value and the maximum at zero, so the first sample
            // replaces both or equals them.
            std::uint32_t lo = UINT32_MAX, hi = 0;
            double sum = 0;
            for (int y = 0; y < d.height; ++y) {
                for (int x = 0; x < d.width; ++x) {
                    const std::uint32_t s = samples::sampleAt(d, x, y, b);
                    lo = std::min(lo, s), hi = std::max(hi, s), sum += s;
                }
            }
            const std::string label = "  band " + std::to_string(b + 1);
            const auto at = run.out.find(label);
            ASSERT_NE(at, std::string::npos) << run.out;
            unsigned gotLo = 0, gotHi = 0;
            double gotMean = 0;
            // The search goes on from the band's label, so the numbers belong to this band and not
            // to one listed before it.
            const std::string line = run.out.substr(run.out.find(": min ", at));
            ASSERT_EQ(std::sscanf(line.c_str(), ": min %u, max %u, mean %lf", &gotLo, &gotHi, &gotMean), 3) << line;
            EXPECT_EQ(gotLo, lo);
            EXPECT_EQ(gotHi, hi);
            const double mean = sum / (d.width * d.height);
            // The text has six significant digits, so rounding moves the mean by at most 5 parts
            // in a million; the tolerance is twice that. A mean of 0 must be met exactly.
            EXPECT_NEAR(gotMean, mean, mean * 1e-5);
        }
    }
    const ToolResult json = runTool({"info", "--json", "--stats", dir.file("s1.bil")});
    // The closing bracket right after the first object shows that a one-band image gets a single
    // entry.
    EXPECT_TRUE(contains(json.out, "\"stats\":[{\"min\":0,\"max\":15,\"mean\":7.5}]")) << json.out;
    // JSON keeps every digit of the mean; the text rounds it to six.
    const ToolResult three = runTool({"info", "--json", "--stats", dir.file("s0.bil")});
    // The first band's samples are compared by their unrounded mean: a sum of 1341391 over 160 x
    // 120 = 19200 pixels gives 69.864114583333 and so on, where the text would show 69.8641.
    EXPECT_TRUE(contains(three.out, "\"mean\":69.86411458333333")) << three.out;
}

// Warnings on standard error; the results stay what the module delivers.
TEST(Info, WarnsOfWhatTheModuleDoesNotFollow) {
    TempDir dir;
    struct Case {
        std::string header;
        std::string palette;  // written as NAME.clr when not empty
        std::string warning;  // empty: none
    };
    const std::string fullPalette = samples::paletteText(samples::paletteOf(samples::findSample("clr")->design));
    // The position in this list gives the file name, w0 to w8. The checks after the loop read w6,
    // the palette that is too short, and w7, the one that is one byte over 1 MiB (1048576 + 1). A
    // case put in before them shifts these names.
    const Case cases[] = {
        {"NCOLS 4\nNROWS 2\nLAYOUT BIP\n", "", "its header says LAYOUT BIP, but the module reads every image as band-interleaved by line"},
        {"NCOLS 4\nNROWS 2\nlayout bil\n", "", ""},
        // The hosts follow BYTEORDER themselves.
        {"NCOLS 4\nNROWS 2\nNBITS 16\nBYTEORDER M\n", "", ""},
        {"NCOLS 4\nNROWS 2\nNBITS 16\nbyteorder msbfirst\n", "", ""},
        {"NCOLS 4\nNROWS 2\nBYTEORDER M\n", "", ""},
        {"NCOLS 4\nNROWS 2\nNBITS 16\nBYTEORDER I\n", "", ""},
        {"NCOLS 4\nNROWS 2\n", "0 1 2 3\n1 4 5 6\n", "is ignored (it has fewer than 256 data lines); the grey ramp is used instead"},
        {"NCOLS 4\nNROWS 2\n", std::string(1048577, '!'), "is ignored (it is larger than 1 MiB)"},
        {"NCOLS 4\nNROWS 2\n", fullPalette, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "w" + std::to_string(n++);
        SCOPED_TRACE(name);
        dir.write(name + ".hdr", c.header);
        // 4 x 2 pixels take 8 bytes at 8 bits and 16 bytes at 16 bits. The data must fit the
        // header, so that the warning under test is the only thing to report.
        const bool sixteen = contains(c.header, "NBITS 16");
        dir.write(name + ".bil", std::string(sixteen ? 16 : 8, '\x05'));
        if (!c.palette.empty()) dir.write(name + ".clr", c.palette);
        const std::string file = dir.file(name + ".bil");
        // The three commands must give the same warning and still succeed, since a warning does
        // not change the exit status.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"info", file}, {"checksum", file}, {"convert", file, "-o", dir.file(name + ".raw")}}) {
            const ToolResult run = runTool(args);
            EXPECT_EQ(run.status, 0) << run.err;
            if (c.warning.empty()) {
                // No expected warning means that standard error is entirely empty, not only free
                // of one text.
                EXPECT_EQ(run.err, "") << args.front();
            } else {
                EXPECT_TRUE(contains(run.err, "geospot: " + file + ": warning: ")) << args.front() << ": " << run.err;
                EXPECT_TRUE(contains(run.err, c.warning)) << args.front() << ": " << run.err;
            }
        }
    }
    // The one-line report gives the reason on standard output as well, next to the warning on
    // standard error.
    const ToolResult ignored = runTool({"info", dir.file("w6.bil")});
    EXPECT_TRUE(contains(ignored.out, "grey ramp (" + dir.file("w6.clr") + " ignored: it has fewer than 256 data lines)"))
        << ignored.out;
    EXPECT_TRUE(contains(runTool({"info", dir.file("w7.bil")}).err, dir.file("w7.clr") + " is ignored"));
}

TEST(ModuleCommand, PrintsWhatTheModuleSaysOfItself) {
    const ToolResult run = runTool({"module"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* part : {"service      Rastrel Image File Service\n", "role         Rastrel Image File Reader\n",
                             "format       GeoSPOT\n", "description  GeoSPOT\n", "extensions   bil\n", "vendor       ",
                             "copyright    "}) {
        EXPECT_TRUE(contains(run.out, part)) << part << " in " << run.out;
    }
}

} // namespace
