// geospot convert's choices of output: raw rows, standard output, the TIFF
// compressions and the coder levels; every output decoded and compared with
// the picture the generator drew.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Decoders.h"
#include "ExpectedImage.h"
#include "PictureCheck.h"
#include "SampleCases.h"
#include "SampleWriter.h"
#include "TempDir.h"
#include "ToolRun.h"

using namespace tool_tests;
using samples::SampleDesign;
using testing_support::TempDir;

namespace {

// The three ways to an output choose the format differently: standard output has no name and needs
// --format, a named file is recognised by its extension, and a folder takes the format from -f.
// All three must give the same bytes.
TEST(ConvertRaw, IsTheDeliveredRowsOnStandardOutputInAFileAndInAFolder) {
    for (const auto& c : sampleCases()) {
        SCOPED_TRACE(c.name);
        // A new folder for each sample, as the names in, out.raw and d are used again.
        TempDir dir;
        samples::writeSample(c.design, dir.file("in"));
        const std::string expected = samples::deliveredImage(c.design);

        const ToolResult piped = runTool({"convert", dir.file("in.bil"), "--format", "raw", "-o", "-"});
        ASSERT_EQ(piped.status, 0) << piped.err;
        // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the binary
        // images themselves.
        EXPECT_TRUE(piped.out == expected) << piped.out.size() << " bytes instead of " << expected.size();
        EXPECT_EQ(piped.err, "");

        const ToolResult named = runTool({"convert", dir.file("in.bil"), "-o", dir.file("out.raw")});
        ASSERT_EQ(named.status, 0) << named.err;
        EXPECT_TRUE(readFile(dir.file("out.raw")) == expected);

        // The test does not make the folder d, so the tool has to. The format's name is accepted
        // in capitals, while the file still gets the extension in small letters.
        const ToolResult folder = runTool({"convert", dir.file("in.bil"), "-f", "RAW", "--out-dir", dir.file("d")});
        ASSERT_EQ(folder.status, 0) << folder.err;
        EXPECT_TRUE(readFile(dir.file("d/in.raw")) == expected);
    }
}

TEST(ConvertStandardOutput, CarriesTheWholeImageAndNothingElse) {
    TempDir dir;
    const SampleDesign design = samples::findSample("clr")->design;
    samples::writeSample(design, dir.file("in"));
    const ToolResult png = runTool({"convert", dir.file("in.bil"), "-o", "-", "--format", "Png"});
    ASSERT_EQ(png.status, 0) << png.err;
    // The decoder reads from a path, so the piped bytes are first put into a file.
    dir.write("piped.png", png.out);
    expectPixels(decodePng(dir.file("piped.png")), design);

    const ToolResult ppm = runTool({"convert", dir.file("in.bil"), "-o", "-", "--format", "PPM"});
    ASSERT_EQ(ppm.status, 0) << ppm.err;
    samples::writeExpectedPnm(design, dir.file("expected.ppm"));
    EXPECT_TRUE(ppm.out == readFile(dir.file("expected.ppm")));
    // The exact listing after both runs: the three files of the sample and the two this test wrote
    // itself. Anything the tool left behind would be a sixth name.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"expected.ppm", "in.bil", "in.clr", "in.hdr", "piped.png"}))
        << "no temporary file for standard output";
}

TEST(ConvertQuiet, PrintsNoLinePerFile) {
    TempDir dir;
    samples::writeSample(samples::findSample("grey")->design, dir.file("g"));
    // The extension in capitals must be recognised as png, and the file is then read back under
    // the name exactly as given.
    const ToolResult run = runTool({"convert", "-q", dir.file("g.bil"), "-o", dir.file("G.PNG")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    expectPixels(decodePng(dir.file("G.PNG")), samples::findSample("grey")->design);
}

// Each compression decodes to the picture; smooth pictures get the
// horizontal predictor, palette indices do not.
TEST(ConvertTiffCompression, EachCompressionDecodesToThePicture) {
    struct Compression {
        const char* name;
        int code;
    };
    // The names --compress takes, with the codes libtiff reports for them; deflate has to be
    // stored under the Adobe code.
    const Compression compressions[] = {{"none", COMPRESSION_NONE},
                                        {"lzw", COMPRESSION_LZW},
                                        {"deflate", COMPRESSION_ADOBE_DEFLATE},
                                        {"zstd", COMPRESSION_ZSTD}};
    struct Picture {
        const char* kind;
        bool predicted;
    };
    const Picture pictures[] = {{"rgb", true}, {"grey", true}, {"clr", false}, {"4bit", false}};
    TempDir dir;
    for (const Picture& p : pictures) {
        const SampleDesign design = samples::findSample(p.kind)->design;
        samples::writeSample(design, dir.file(p.kind));
        for (const Compression& c : compressions) {
            SCOPED_TRACE(std::string(p.kind) + " " + c.name);
            // The name holds both the picture and the compression, so the 16 outputs do not
            // overwrite one another in the shared folder.
            const std::string out = dir.file(std::string(p.kind) + "-" + c.name + ".tif");
            const ToolResult run = runTool({"convert", dir.file(std::string(p.kind) + ".bil"), "-o", out, "--compress", c.name});
            ASSERT_EQ(run.status, 0) << run.err;
            const DecodedImage d = decodeTiff(out);
            expectPixels(d, design);
            EXPECT_EQ(d.tiffCompression, c.code);
            // A predictor is expected only where there is a compressor to help: rgb with lzw has
            // the horizontal one, while rgb with none and clr with zstd have none.
            const bool predicted = p.predicted && c.code != COMPRESSION_NONE;
            EXPECT_EQ(d.tiffPredictor, predicted ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE);
        }
    }
    // Without --compress a tiff gets lzw. The input is the rgb sample the loop above left in the
    // folder.
    const ToolResult byDefault = runTool({"convert", dir.file("rgb.bil"), "-o", dir.file("default.tif")});
    ASSERT_EQ(byDefault.status, 0) << byDefault.err;
    EXPECT_EQ(decodeTiff(dir.file("default.tif")).tiffCompression, COMPRESSION_LZW);
}

// Shows that --level takes effect by comparing sizes: the same picture is written at a low and a
// high level, and both files must still decode to it.
TEST(ConvertLevel, ReachesTheCoder) {
    TempDir dir;
    SampleDesign design;
    design.picture = samples::Picture::scene;
    design.nbands = 3;
    design.width = 300;
    design.height = 200;
    samples::writeSample(design, dir.file("in"));
    struct Case {
        std::vector<std::string> options;
        std::string extension;
        std::string low, high;
    };
    // The low ends differ because png takes level 0, while deflate in a tiff starts at 1.
    const Case cases[] = {{{}, ".png", "0", "9"},
                          {{"--compress", "deflate"}, ".tif", "1", "9"},
                          {{"--compress", "zstd"}, ".tif", "1", "19"}};
    for (const Case& c : cases) {
        std::uintmax_t sizes[2] = {};
        for (int k = 0; k < 2; ++k) {
            const std::string level = k == 0 ? c.low : c.high;
            SCOPED_TRACE(c.extension + " level " + level);
            // Deflate and zstd both write level1.tif, the later case replacing the earlier file,
            // so each output is decoded and measured before the next run.
            const std::string out = dir.file("level" + level + c.extension);
            std::vector<std::string> args = {"convert", dir.file("in.bil"), "-o", out, "--level", level};
            // The compression comes after --level here, so the tool cannot judge the level before
            // it has read all the options.
            args.insert(args.end(), c.options.begin(), c.options.end());
            const ToolResult run = runTool(args);
            ASSERT_EQ(run.status, 0) << run.err;
            expectPixels(c.extension == ".png" ? decodePng(out) : decodeTiff(out), design);
            sizes[k] = std::filesystem::file_size(out);
        }
        // Strictly greater: a level that was accepted but ignored would give two equal sizes and
        // fail.
        EXPECT_GT(sizes[0], sizes[1]) << c.extension << ": the higher level packs tighter";
    }
}

} // namespace
