// geospot checksum: a hash of the delivered pixels, the same however a file
// lays them out, and different for a different picture.
#include <gtest/gtest.h>

#include <xxhash.h>

#include <cstdio>

#include <string>
#include <vector>

#include "SampleCases.h"
#include "SampleWriter.h"
#include "TempDir.h"
#include "ToolRun.h"

using namespace tool_tests;
using testing_support::TempDir;

namespace {

std::string expectedLine(const samples::SampleDesign& design, const std::string& file) {
    const std::string bytes = samples::deliveredImage(design);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(XXH3_64bits(bytes.data(), bytes.size())));
    return hex + ("  " + file + "\n");
}

// What a shell pipeline prints on its standard output.
std::string shellOutput(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

TEST(Checksum, HashesTheDeliveredRowsOfEachFileInOrder) {
    TempDir dir;
    std::vector<std::string> args = {"checksum", "-j", "3"};
    std::string expected;
    for (const auto& c : sampleCases()) {
        samples::writeSample(c.design, dir.file(c.name));
        args.push_back(dir.file(c.name + ".bil"));
        expected += expectedLine(c.design, dir.file(c.name + ".bil"));
    }
    const ToolResult run = runTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
}

// One file on several threads reads its rows ahead in stretches, each
// thread through a reader of its own: the hash is that of every row in order,
// for images of many stretches, a last stretch cut short, and rows narrower
// than a byte or skipped past in the file.
TEST(Checksum, RowsReadAheadOnSeveralThreadsHashInOrder) {
    TempDir dir;
    samples::SampleDesign rgb;
    rgb.picture = samples::Picture::scene;
    rgb.nbands = 3;
    rgb.width = 1001;
    rgb.height = 700;
    rgb.recordSkipBytes = 3;
    samples::SampleDesign grey = rgb;
    grey.nbands = 1;
    grey.recordSkipBytes = 0;
    grey.width = 5000;
    grey.skipBytes = 7;
    samples::SampleDesign packed = grey;
    packed.nbits = 4;
    packed.height = 1201;
    const std::pair<const char*, samples::SampleDesign> designs[] = {{"rgb", rgb}, {"grey", grey}, {"packed", packed}};
    for (const auto& [name, design] : designs) {
        samples::writeSample(design, dir.file(name));
        const std::string file = dir.file(std::string(name) + ".bil");
        for (const char* threads : {"1", "2", "7"}) {
            SCOPED_TRACE(std::string(name) + " -j " + threads);
            const ToolResult run = runTool({"checksum", "-j", threads, file});
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, expectedLine(design, file));
        }
    }
}

TEST(Checksum, EqualPicturesInDifferentLayoutsHashAlike) {
    TempDir dir;
    samples::SampleDesign a;
    a.picture = samples::Picture::scene;
    a.nbands = 3;
    a.width = 45;
    a.height = 30;
    a.bandRgb = 321;
    samples::SampleDesign b = a;
    b.bandRgb = 123;
    b.recordSkipBytes = 5;
    samples::SampleDesign c = a;
    c.skipBytes = 100;
    samples::SampleDesign other = a;
    other.width = 44;
    samples::writeSample(a, dir.file("a"));
    samples::writeSample(b, dir.file("b"));
    samples::writeSample(c, dir.file("c"));
    samples::writeSample(other, dir.file("other"));
    const ToolResult run =
        runTool({"checksum", dir.file("a.bil"), dir.file("b.bil"), dir.file("c.bil"), dir.file("other.bil")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> hashes;
    for (std::size_t at = 0; at < run.out.size(); at = run.out.find('\n', at) + 1) hashes.push_back(run.out.substr(at, 16));
    ASSERT_EQ(hashes.size(), 4u) << run.out;
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[0], hashes[2]);
    EXPECT_NE(hashes[0], hashes[3]);
}

} // namespace

namespace {

// Anyone can reproduce a checksum from the raw rows with xxhsum.
TEST(Checksum, EqualsXxhsumOfTheRawOutput) {
    if (shellOutput("command -v xxhsum").empty()) GTEST_SKIP() << "xxhsum (Debian package xxhash) is not installed";
    TempDir dir;
    for (const char* kind : {"rgb", "clr", "4bit"}) {
        SCOPED_TRACE(kind);
        samples::writeSample(samples::findSample(kind)->design, dir.file(kind));
        const std::string file = dir.file(std::string(kind) + ".bil");
        const ToolResult sum = runTool({"checksum", file});
        ASSERT_EQ(sum.status, 0) << sum.err;
        const std::string piped = shellOutput("'" GEOSPOT_TOOL_PATH "' convert '" + file + "' --format raw -o - | xxhsum -H3");
        EXPECT_EQ(piped, "XXH3 (stdin) = " + sum.out.substr(0, 16) + "\n");
    }
}

} // namespace
