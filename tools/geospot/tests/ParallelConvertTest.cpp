// geospot convert -j N on one image: its strips and blocks are shared out
// among the threads, and the output is the same bytes for any N, for every
// compression; each output decodes to the picture drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Decoders.h"
#include "PictureCheck.h"
#include "SampleWriter.h"
#include "TempDir.h"
#include "ThreadShare.h"
#include "ToolRun.h"

using namespace tool_tests;
using testing_support::TempDir;

namespace {

struct Output {
    const char* name;
    std::vector<std::string> options;
    const char* extension;
};

TEST(ParallelConvert, SameBytesWithOneTwoAndSevenThreads) {
    const Output outputs[] = {
        {"png", {"--format", "png"}, "png"},
        {"png level 9", {"--format", "png", "--level", "9"}, "png"},
        {"tiff none", {"--format", "tiff", "--compress", "none"}, "tif"},
        {"tiff lzw", {"--format", "tiff", "--compress", "lzw"}, "tif"},
        {"tiff deflate", {"--format", "tiff", "--compress", "deflate"}, "tif"},
        {"tiff zstd", {"--format", "tiff", "--compress", "zstd", "--level", "12"}, "tif"},
    };
    samples::SampleDesign rgb;
    rgb.picture = samples::Picture::scene;
    rgb.nbands = 3;
    rgb.width = 700;  // 2,100-byte rows: 31 per TIFF strip, 125 per PNG block
    rgb.height = 900;
    samples::SampleDesign grey16;
    grey16.picture = samples::Picture::terrain;
    grey16.nbits = 16;
    grey16.width = 500;
    grey16.height = 1200;
    for (const samples::SampleDesign& design : {rgb, grey16}) {
        TempDir dir;
        samples::writeSample(design, dir.file("in"));
        for (const Output& o : outputs) {
            SCOPED_TRACE(std::string(o.name) + (design.nbands == 3 ? " rgb" : " grey16"));
            std::string first;
            for (const char* threads : {"1", "2", "7"}) {
                const std::string out = dir.file(std::string("j") + threads + "." + o.extension);
                std::vector<std::string> args = {"convert", "-q", "-j", threads, dir.file("in.bil"), "-o", out};
                args.insert(args.end(), o.options.begin(), o.options.end());
                const ToolResult run = runTool(args);
                ASSERT_EQ(run.status, 0) << run.err;
                const std::string bytes = readFile(out);
                if (first.empty()) first = bytes;
                else EXPECT_TRUE(bytes == first) << "-j " << threads << " differs from -j 1";
            }
            const std::string one = dir.file(std::string("j1.") + o.extension);
            expectPixels(o.extension[0] == 'p' ? decodePng(one) : decodeTiff(one), design);
        }
    }
}

// Threads shared between the files converted at once and the strips of each.
TEST(ParallelConvert, ThreadsAreSharedBetweenFilesAndTheirStrips) {
    using geospot_tool::threadsPerImage;
    EXPECT_EQ(threadsPerImage(8, 1), 8u);   // one file: all threads on its strips
    EXPECT_EQ(threadsPerImage(8, 2), 4u);
    EXPECT_EQ(threadsPerImage(8, 3), 2u);   // three at once, two threads each
    EXPECT_EQ(threadsPerImage(8, 64), 1u);  // many files: one thread each, eight at once
    EXPECT_EQ(threadsPerImage(1, 5), 1u);
    EXPECT_EQ(threadsPerImage(0, 5), 1u);
}

} // namespace
