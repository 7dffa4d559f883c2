// geospot convert, end to end: generated images through the built program and
// module, the output decoded by its own library and compared pixel by pixel
// with the picture the generator drew, with its colour map and resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <string>
#include <tuple>

#include <geospot/ImageTags.h>

#include "Decoders.h"
#include "PictureCheck.h"
#include "ExpectedImage.h"
#include "SampleCases.h"
#include "SampleWriter.h"
#include "TempDir.h"
#include "ToolRun.h"

using namespace tool_tests;
using samples::ColourModel;
using samples::SampleDesign;
using testing_support::TempDir;

namespace {

enum class Format { png, tiff, ppm };
// The parameterised test passes no --format, so this extension is what tells the tool which format
// to write. It also ends the test's name.
const char* extensionOf(Format f) { return f == Format::png ? "png" : f == Format::tiff ? "tif" : "ppm"; }
// GoogleTest finds this by argument-dependent lookup and then shows a failing parameter as png,
// tif or ppm rather than as a bare value. It has to stay in the namespace of Format for that.
void PrintTo(Format f, std::ostream* os) { *os << extensionOf(f); }

// Metres per map unit for the units that are absolute.
double metresPerUnit(const std::string& units) {
    if (units == "meters") return 1.0;
    if (units == "feet") return 0.3048;
    if (units == "inches") return 0.0254;
    // Zero stands for a unit without a fixed length, and for no unit at all. expectPngDensity
    // tests for it before it divides.
    return 0.0;
}

// An image that is not a palette image must come out with no colour map at all, so a stray one
// fails here too.
void expectColourMap(const DecodedImage& d, const SampleDesign& design, Format f) {
    if (samples::colourModelOf(design) != ColourModel::palette) {
        EXPECT_TRUE(d.colourMap.empty());
        return;
    }
    const samples::Palette palette = samples::paletteOf(design);
    // The map has an entry for each value a sample can take, used or not: 4-bit samples need 16.
    // The assertion stops the check here on a wrong size, before the loop indexes the palette by
    // the decoded size.
    ASSERT_EQ(d.colourMap.size(), std::size_t{1} << design.nbits);
    // Multiplying by 257 spreads 8 bits evenly over 16: 0 stays 0, 128 becomes 32896 and 255
    // becomes 65535. PNG keeps the 8-bit values.
    const unsigned scale = f == Format::tiff ? 257 : 1;  // TIFF colour maps are 16-bit
    for (std::size_t i = 0; i < d.colourMap.size(); ++i) {
        EXPECT_EQ(d.colourMap[i][0], palette[i].r * scale) << "entry " << i;
        EXPECT_EQ(d.colourMap[i][1], palette[i].g * scale) << "entry " << i;
        EXPECT_EQ(d.colourMap[i][2], palette[i].b * scale) << "entry " << i;
    }
}

// Derives the density from the size of a pixel: 1 / XDIM is pixels per map unit, and dividing by
// the metres in that unit gives pixels per metre. With XDIM 0.5 in feet that is 2 / 0.3048, about
// 6.56.
void expectPngDensity(const DecodedImage& d, const SampleDesign& design) {
    const double perUnit = metresPerUnit(design.mapUnits);
    // Zero or negative dimensions are ruled out first, so the divisions below see only positive
    // numbers.
    const bool absolute = perUnit > 0 && design.xdim > 0 && design.ydim > 0;
    const double x = absolute ? 1.0 / design.xdim / perUnit : 0, y = absolute ? 1.0 / design.ydim / perUnit : 0;
    // One axis that rounds to 0 is enough to drop the density of both: pixels of 2.5 by 1 metres
    // give 0.4 and 1, and no density is expected.
    if (!absolute || std::lround(x) < 1 || std::lround(y) < 1) {
        EXPECT_FALSE(d.hasDensity);
        return;
    }
    ASSERT_TRUE(d.hasDensity);
    // The file holds whole numbers, so anything within one pixel per metre passes here. The exact
    // rounding is checked in APngGetsTheNearestWholePixelsPerMetre.
    EXPECT_NEAR(d.xPerMetre, x, 1.0);
    EXPECT_NEAR(d.yPerMetre, y, 1.0);
}

// Without one of the three known units the expected resolution is 1 / width and 1 / height with
// the unit "none": an image of 20 by 10 gives 0.05 and 0.1. With a unit, XDIM and YDIM must not be
// 0 in the samples, as they are divisors here.
void expectTiffResolution(const DecodedImage& d, const SampleDesign& design) {
    double x = 1.0 / design.width, y = 1.0 / design.height;
    int unit = image_tags::unitNone;
    if (design.mapUnits == "meters") {
        // XDIM 0.5 is 2 pixels per metre, which is 0.01 / 0.5 = 0.02 per centimetre.
        x = 0.01 / design.xdim, y = 0.01 / design.ydim, unit = image_tags::unitCentimetre;  // pixels per centimetre
    } else if (design.mapUnits == "feet") {
        // XDIM 0.5 is 2 pixels per foot, and a twelfth of that, about 0.167, per inch.
        x = 1.0 / 12 / design.xdim, y = 1.0 / 12 / design.ydim, unit = image_tags::unitInch;  // pixels per inch
    } else if (design.mapUnits == "inches") {
        x = 1.0 / design.xdim, y = 1.0 / design.ydim, unit = image_tags::unitInch;
    }
    ASSERT_TRUE(d.hasResolutionUnit);
    EXPECT_EQ(d.resolutionUnit, unit);
    ASSERT_TRUE(d.hasXResolution && d.hasYResolution);
    // The tolerance is relative because the value has been through a TIFF rational and a float,
    // and resolutions of different samples can differ by orders of magnitude.
    EXPECT_NEAR(d.xResolution, x, x * 1e-5);
    EXPECT_NEAR(d.yResolution, y, y * 1e-5);
}

class ConvertEachSample : public ::testing::TestWithParam<std::tuple<SampleCase, Format>> {};

TEST_P(ConvertEachSample, DecodesToThePictureWritten) {
    const auto& [sample, format] = GetParam();
    TempDir dir;
    // The name is a base: the sample's files are in.bil, in.hdr and, for some palettes, in.clr or
    // in.pal, as the folder check at the end spells out.
    samples::writeSample(sample.design, dir.file("in"));
    const std::string out = dir.file(std::string("out.") + extensionOf(format));

    const ToolResult run = runTool({"convert", dir.file("in.bil"), "-o", out});
    // A failed run ends the test here with the tool's own message, instead of a decoder's
    // complaint about a file that was never written.
    ASSERT_EQ(run.status, 0) << run.err;
    // Success must also be silent on the error stream, so an unexpected warning fails the sample.
    EXPECT_EQ(run.err, "");

    switch (format) {
    case Format::png: {
        const DecodedImage d = decodePng(out);
        expectPixels(d, sample.design);
        expectColourMap(d, sample.design, format);
        expectPngDensity(d, sample.design);
        break;
    }
    case Format::tiff: {
        const DecodedImage d = decodeTiff(out);
        expectPixels(d, sample.design);
        expectColourMap(d, sample.design, format);
        expectTiffResolution(d, sample.design);
        break;
    }
    case Format::ppm: {
        // The generator's own rendering of the picture, byte for byte.
        samples::writeExpectedPnm(sample.design, dir.file("expected.pnm"));
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files, as
        // EXPECT_EQ would.
        EXPECT_TRUE(readFile(out) == readFile(dir.file("expected.pnm")));
        // Decoding adds a check of its own: decodePnm throws if the header is malformed or the
        // pixel data is too short or too long.
        const DecodedImage d = decodePnm(out);
        EXPECT_EQ(d.width, sample.design.width);
        break;
    }
    }
    // The complete contents of the folder: the inputs, the output and, for ppm, the file this test
    // wrote for comparison. The list is sorted before it is compared because the order of names
    // counts in a vector comparison.
    std::vector<std::string> files = {"in.bil", "in.hdr", std::string("out.") + extensionOf(format)};
    if (sample.design.paletteFile == samples::PaletteFile::clr) files.push_back("in.clr");
    if (sample.design.paletteFile == samples::PaletteFile::pal) files.push_back("in.pal");
    if (format == Format::ppm) files.push_back("expected.pnm");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(listFolder(dir.path()), files) << "no temporary file stays behind";
}

// GoogleTest wants parameter names that are unique and made of letters, digits and underscores, so
// the names of the samples must be so too. The sample grey as PNG becomes grey_png.
std::string caseName(const ::testing::TestParamInfo<std::tuple<SampleCase, Format>>& param) {
    return std::get<0>(param.param).name + "_" + extensionOf(std::get<1>(param.param));
}

INSTANTIATE_TEST_SUITE_P(Samples, ConvertEachSample,
                         ::testing::Combine(::testing::ValuesIn(sampleCases()),
                                            ::testing::Values(Format::png, Format::tiff, Format::ppm)),
                         caseName);

// Several files at once, each on its own analyzer and reader, into one folder.
TEST(ConvertMany, WritesEveryFileInParallelIntoTheFolder) {
    TempDir dir;
    std::vector<std::string> args = {"convert", "-j", "4"};
    const auto cases = sampleCases();
    for (const auto& c : cases) {
        // The sample's name is the base of its input and of its output, so two samples of one name
        // would overwrite each other.
        samples::writeSample(c.design, dir.file(c.name));
        args.push_back(dir.file(c.name + ".bil"));
    }
    // No step here makes out or out/png; the tool is expected to create both levels.
    args.insert(args.end(), {"--out-dir", dir.file("out/png")});
    const ToolResult run = runTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expectedOut;
    for (const auto& c : cases) {
        // One line per file, input then output. Building the text in the order of the arguments
        // makes the comparison below fail if a worker that finishes early also prints early.
        expectedOut += dir.file(c.name + ".bil") + " -> " + dir.file("out/png/" + c.name + ".png") + "\n";
        SCOPED_TRACE(c.name);
        expectPixels(decodePng(dir.file("out/png/" + c.name + ".png")), c.design);
    }
    EXPECT_EQ(run.out, expectedOut) << "results come in the order the files were named";
    // The pictures are already checked one by one; the count shows that nothing else was left in
    // the folder.
    EXPECT_EQ(listFolder(dir.file("out/png")).size(), cases.size());
}

TEST(ConvertMany, PpmFolderOutputNamesGreyImagesPgm) {
    TempDir dir;
    const auto* grey = samples::findSample("grey");
    const auto* rgb = samples::findSample("rgb");
    samples::writeSample(grey->design, dir.file("g"));
    samples::writeSample(rgb->design, dir.file("c"));
    const ToolResult run =
        runTool({"convert", "--format", "ppm", "--out-dir", dir.file("o"), dir.file("g.bil"), dir.file("c.bil")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The extension follows the image and not the --format argument: one channel gives .pgm, three
    // give .ppm.
    EXPECT_EQ(listFolder(dir.file("o")), (std::vector<std::string>{"c.ppm", "g.pgm"}));
}

// Only TIFF holds 32-bit samples; the other formats refuse them by name.
TEST(ConvertDepth, ThirtyTwoBitGreyGoesToTiffOnly) {
    TempDir dir;
    SampleDesign design;
    design.picture = samples::Picture::ramp;
    design.nbits = 32;
    design.width = 21;
    design.height = 6;
    samples::writeSample(design, dir.file("deep"));
    const ToolResult tiff = runTool({"convert", dir.file("deep.bil"), "-o", dir.file("deep.tif")});
    ASSERT_EQ(tiff.status, 0) << tiff.err;
    expectPixels(decodeTiff(dir.file("deep.tif")), design);
    for (const char* format : {"png", "ppm"}) {
        // The extension .out names no format, so --format alone decides here, unlike the .tif run
        // above.
        const ToolResult run = runTool({"convert", dir.file("deep.bil"), "-o", dir.file("deep.out"), "--format", format});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(dir.file("deep.bil") + ": NBITS 32 cannot be converted to " + format +
                               ", which holds samples of at most 16 bits; convert to tiff or raw"),
                  std::string::npos)
            << run.err;
    }
}

// TOTALROWBYTES 4 of rows of 10 samples: the module stores 4 bytes of each
// row, and the six columns the file does not hold are 0 in every format and
// at any -j, not what the writers' buffers held before. Those buffers are
// filled by glibc's MALLOC_PERTURB_ here, so that they hold something.
TEST(ConvertShortRows, ColumnsTheFileDoesNotHoldAreZero) {
    TempDir dir;
    dir.write("short.hdr", "NCOLS 10\nNROWS 40\nTOTALROWBYTES 4\n");
    std::string pixels;
    // 40 rows of 4 stored bytes make 160. The values run from 1 to 160 and are never 0, so a
    // stored sample cannot be mistaken for a column that was filled with zero.
    for (int i = 0; i < 160; ++i) pixels += static_cast<char>(1 + i % 200);
    dir.write("short.bil", pixels);
    // A failed ASSERT returns from the test early; the destructor still clears the variable, so
    // later tests run without it. Copying is deleted because the destructor of a copy would clear
    // it too soon.
    struct Perturbed {
        Perturbed() { ::setenv("MALLOC_PERTURB_", "85", 1); }
        ~Perturbed() { ::unsetenv("MALLOC_PERTURB_"); }
        Perturbed(const Perturbed&) = delete;
        Perturbed& operator=(const Perturbed&) = delete;
    } perturbed;
    // The source has 4 bytes per row, so column 3 of row 2 is byte 11, with the value 12; column 4
    // and beyond are 0. The cast to an unsigned byte matters for values above 127, which a signed
    // char would turn negative.
    auto expected = [&](int x, int y) { return x < 4 ? static_cast<std::uint8_t>(pixels[static_cast<std::size_t>(4 * y + x)]) : 0u; };
    // The first string is the output's name, whose extension picks the format; the rest are extra
    // options, appended after it below.
    const std::vector<std::string> outputs[] = {{"p.png"}, {"l.tif"}, {"n.tif", "--compress", "none"},
                                                {"z.tif", "--compress", "zstd"}, {"g.pgm"}, {"r.raw"}};
    for (const char* threads : {"1", "4"}) {
        for (const auto& output : outputs) {
            SCOPED_TRACE(output.front() + " -j " + threads);
            std::vector<std::string> args = {"convert", "-q", "-j", threads, dir.file("short.bil"), "-o",
                                             dir.file(output.front())};
            args.insert(args.end(), output.begin() + 1, output.end());
            const ToolResult run = runTool(args);
            ASSERT_EQ(run.status, 0) << run.err;
            const std::string& name = output.front();
            // Raw output has no header to decode. It is 10 by 40 bytes, full rows, so its stride
            // is 10 where the source has 4.
            if (name == "r.raw") {
                const std::string raw = readFile(dir.file(name));
                ASSERT_EQ(raw.size(), 400u);
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 10; ++x) ASSERT_EQ(static_cast<std::uint8_t>(raw[static_cast<std::size_t>(10 * y + x)]), expected(x, y));
                continue;
            }
            const DecodedImage d = name == "p.png"   ? decodePng(dir.file(name))
                                   : name == "g.pgm" ? decodePnm(dir.file(name))
                                                     : decodeTiff(dir.file(name));
            ASSERT_EQ(d.width, 10);
            ASSERT_EQ(d.height, 40);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 10; ++x) ASSERT_EQ(d.sample(x, y, 0), expected(x, y)) << x << ", " << y;
        }
    }
}

// XDIM 0 makes the horizontal resolution infinite, a negative YDIM the
// vertical one negative: no rational holds them, and a TIFF that had only the
// other would read the missing one as 0, so the TIFF has neither.
TEST(ConvertResolution, ATiffGetsBothResolutionsOrNeither) {
    TempDir dir;
    dir.write("r.bil", std::string(8, 'r'));
    const char* const dimensions[] = {"XDIM 0\nYDIM 1\n", "XDIM 1\nYDIM -2\n", "XDIM 1\nYDIM 4\n"};
    for (const char* dims : dimensions) {
        SCOPED_TRACE(dims);
        dir.write("r.hdr", std::string("NCOLS 4\nNROWS 2\nMAPUNITS inches\n") + dims);
        const ToolResult run = runTool({"convert", "-q", dir.file("r.bil"), "-o", dir.file("r.tif")});
        ASSERT_EQ(run.status, 0) << run.err;
        const DecodedImage d = decodeTiff(dir.file("r.tif"));
        // The unit is expected in all three cases, even where both resolutions are left out.
        EXPECT_TRUE(d.hasResolutionUnit && d.resolutionUnit == image_tags::unitInch);
        // This compares pointers, not text: dims is a copy of the array's element, so it equals
        // the third one only in the last round.
        const bool held = dims == dimensions[2];
        EXPECT_EQ(d.hasXResolution, held);
        EXPECT_EQ(d.hasYResolution, held);
        if (held) {
            // 1 / 1 and 1 / 4 are exact in a float and as rationals, so no tolerance is needed.
            EXPECT_EQ(d.xResolution, 1.0f);
            EXPECT_EQ(d.yResolution, 0.25f);
        }
    }
}

// PNG holds the density in whole pixels per metre: the nearest one, whatever
// the unit; one of less than half a pixel per metre, or none without an
// absolute unit, leaves the chunk out.
TEST(ConvertResolution, APngGetsTheNearestWholePixelsPerMetre) {
    struct Case {
        const char* dims;
        bool held;
        // Where no density is held these are 0, the value DecodedImage starts with and decodePng
        // then leaves alone.
        std::uint32_t x, y;
    };
    // The feet row, for example: 1 / 0.0011574074 is 864 pixels per foot, over 0.3048 it is
    // 2834.65 per metre, stored as 2835. The first row has one value that rounds up and one that
    // rounds down, so neither truncating nor always rounding up would pass.
    const Case cases[] = {
        {"MAPUNITS meters\nXDIM 0.609756\nYDIM 0.714286\n", true, 2, 1},          // 1.64 and 1.4 px/m
        {"MAPUNITS meters\nXDIM 0.00026458\nYDIM 0.0254\n", true, 3780, 39},      // 3779.56 and 39.37
        {"MAPUNITS feet\nXDIM 0.0011574074\nYDIM 0.00027777778\n", true, 2835, 11811},  // 72 and 300 dpi
        {"MAPUNITS inches\nXDIM 0.013888889\nYDIM 0.5\n", true, 2835, 79},        // 72 dpi, 78.74 px/m
        {"MAPUNITS meters\nXDIM 2.5\nYDIM 1\n", false, 0, 0},                     // 0.4 px/m
        {"XDIM 0.5\nYDIM 0.5\n", false, 0, 0},                                     // no unit
    };
    TempDir dir;
    dir.write("r.bil", std::string(8, 'r'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dims);
        dir.write("r.hdr", std::string("NCOLS 4\nNROWS 2\n") + c.dims);
        const ToolResult run = runTool({"convert", "-q", dir.file("r.bil"), "-o", dir.file("r.png")});
        ASSERT_EQ(run.status, 0) << run.err;
        const DecodedImage d = decodePng(dir.file("r.png"));
        EXPECT_EQ(d.hasDensity, c.held);
        EXPECT_EQ(d.xPerMetre, c.x);
        EXPECT_EQ(d.yPerMetre, c.y);
    }
}

// A PNG side may be 2^31 - 1 pixels; libpng's default limit, a million, is
// no limit of the format.
TEST(ConvertSize, APngMayBeMoreThanAMillionPixelsWideOrHigh) {
    TempDir dir;
    // One more than a million, the smallest size that goes past the default limit. The same bytes
    // serve as a single row and as a single column.
    std::string pixels(1000001, '\0');
    // The values repeat only every 251 bytes, so data that is lost or shifted by less than that
    // shows up in the comparison.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>(i * 7 % 251);
    dir.write("p.bil", pixels);
    for (const char* header : {"NCOLS 1000001\nNROWS 1\n", "NCOLS 1\nNROWS 1000001\n"}) {
        SCOPED_TRACE(header);
        dir.write("p.hdr", header);
        const ToolResult run = runTool({"convert", "-q", dir.file("p.bil"), "-o", dir.file("p.png")});
        ASSERT_EQ(run.status, 0) << run.err;
        const DecodedImage d = decodePng(dir.file("p.png"));
        std::string decoded;
        // At one byte per pixel the rows have no padding, so joined together they must equal the
        // input, whether there is one row or 1000001.
        for (const auto& row : d.rows) decoded.append(row.begin(), row.end());
        EXPECT_EQ(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height), pixels.size());
        EXPECT_TRUE(decoded == pixels);
    }
}

TEST(ConvertMany, ReplacesAnExistingOutputOnSuccess) {
    TempDir dir;
    const auto* grey = samples::findSample("grey");
    samples::writeSample(grey->design, dir.file("g"));
    // The old content is not a PNG, so decoding would fail if the tool left it in place or wrote
    // only over its start.
    dir.write("g.png", "an older picture");
    const ToolResult run = runTool({"convert", dir.file("g.bil"), "-o", dir.file("g.png"), "--sync"});
    ASSERT_EQ(run.status, 0) << run.err;
    expectPixels(decodePng(dir.file("g.png")), grey->design);
    // The replaced file must be the only output, with no temporary or backup copy beside it.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"g.bil", "g.hdr", "g.png"}));
}

} // namespace
