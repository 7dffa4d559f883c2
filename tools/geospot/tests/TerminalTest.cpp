// geospot convert at an interactive terminal, run on a pseudo-terminal: the
// progress bar counts each row once, never passes 100%, ends at 100% before
// the file's line and is not drawn again after it; -q and --no-progress
// silence it; no temporary file is left; no image is written onto it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TerminalRun.h"
#include "ToolRun.h"

using namespace tool_tests;
using testing_support::TempDir;

namespace {

// 4096 x 4096 RGB of noise, which no coder makes quick work of, converted on
// one processor with the bar drawn from the start and every 5 ms
// (GEOSPOT_TEST_PROGRESS_PACE), so that the bar is there however fast the
// machine does the work. A PNG at -j 4 that counted the rows its blocks read
// again would pass 100% in its last blocks, where these drawings may catch
// it; the writer tests count those rows exactly.
class OnATerminal : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        images = std::make_unique<TempDir>();
        images->write("noise.hdr", "NCOLS 4096\nNROWS 4096\nNBANDS 3\nNBITS 8\n");
        std::ofstream out(images->file("noise.bil"), std::ios::binary);
        std::vector<std::uint64_t> row(4096 * 3 / 8);
        std::uint64_t state = 0x9E3779B97F4A7C15u;
        for (int y = 0; y < 4096; ++y) {
            for (std::uint64_t& word : row) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = state;
            }
            out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size() * 8));
        }
        ASSERT_TRUE(out.good());
    }
    static void TearDownTestSuite() { images.reset(); }
    void SetUp() override {
        if (!terminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal here";
    }
    static std::string input() { return images->file("noise.bil"); }
    static TerminalSettings watched() {
        TerminalSettings settings;
        settings.oneProcessor = true;
        settings.environment = {"GEOSPOT_TEST_PROGRESS_PACE=0,5"};
        return settings;
    }

    static std::unique_ptr<TempDir> images;
};
std::unique_ptr<TempDir> OnATerminal::images;

struct BarDrawing {
    std::size_t position;
    int percent;
    std::string files;
};

std::vector<BarDrawing> barsIn(const std::string& transcript) {
    static const std::regex bar(R"(\] (\d+)%  (\d+/\d+) files)");
    std::vector<BarDrawing> bars;
    for (auto it = std::sregex_iterator(transcript.begin(), transcript.end(), bar); it != std::sregex_iterator(); ++it) {
        bars.push_back({static_cast<std::size_t>(it->position(0)), std::stoi((*it)[1].str()), (*it)[2].str()});
    }
    return bars;
}

struct Case {
    const char* output;
    const char* jobs;
};

class BarOfOneFile : public OnATerminal, public ::testing::WithParamInterface<Case> {};

TEST_P(BarOfOneFile, EndsAtAHundredPercentBeforeTheFilesLine) {
    const Case c = GetParam();
    TempDir dir;
    const std::string out = dir.file(c.output);
    const TerminalSettings settings = watched();
    const TerminalRun run = runToolOnTerminal({"convert", "-j", c.jobs, input(), "-o", out}, settings);
    ASSERT_EQ(run.signal, 0) << run.transcript;
    ASSERT_EQ(run.status, 0) << run.transcript;

    const std::string line = input() + " -> " + out;
    const std::size_t lineAt = run.transcript.find(line);
    ASSERT_NE(lineAt, std::string::npos) << run.transcript;
    const std::vector<BarDrawing> bars = barsIn(run.transcript);
    ASSERT_FALSE(bars.empty()) << "the work was too short for a bar: " << run.transcript;
    for (const BarDrawing& b : bars) {
        EXPECT_LE(b.percent, 100) << run.transcript;
        EXPECT_LT(b.position, lineAt) << "a bar after the file's line: " << run.transcript;
    }
    EXPECT_EQ(bars.back().percent, 100) << run.transcript;
    EXPECT_EQ(bars.back().files, "1/1") << run.transcript;
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{c.output});
}

INSTANTIATE_TEST_SUITE_P(PngAndTiff, BarOfOneFile,
                         ::testing::Values(Case{"noise.png", "1"}, Case{"noise.png", "4"}, Case{"noise.tif", "1"},
                                           Case{"noise.tif", "4"}),
                         [](const auto& test) {
                             const std::string name = test.param.output;
                             return name.substr(name.find('.') + 1) + "_j" + test.param.jobs;
                         });

// Between files the bar is kept below the lines printed, with the count of
// files done; after the last file's line it is gone.
TEST_F(OnATerminal, BarOfSeveralFilesStaysBelowTheLinesUntilTheLast) {
    TempDir dir;
    std::filesystem::create_symlink(input(), dir.file("again.bil"));
    std::filesystem::create_symlink(images->file("noise.hdr"), dir.file("again.hdr"));
    const TerminalSettings settings = watched();
    const TerminalRun run = runToolOnTerminal(
        {"convert", "-j", "1", "--format", "tiff", input(), dir.file("again.bil"), "--out-dir", dir.file("out")},
        settings);
    ASSERT_EQ(run.status, 0) << run.transcript;
    const std::size_t firstLine = run.transcript.find(input() + " -> " + dir.file("out/noise.tif"));
    const std::size_t lastLine = run.transcript.find(dir.file("again.bil") + " -> " + dir.file("out/again.tif"));
    ASSERT_NE(firstLine, std::string::npos) << run.transcript;
    ASSERT_NE(lastLine, std::string::npos) << run.transcript;
    const std::vector<BarDrawing> bars = barsIn(run.transcript);
    ASSERT_FALSE(bars.empty()) << "the work was too short for a bar: " << run.transcript;
    bool oneDoneBeforeTheFirstLine = false, keptBelowIt = false;
    for (const BarDrawing& b : bars) {
        EXPECT_LE(b.percent, 100) << run.transcript;
        EXPECT_LT(b.position, lastLine) << "a bar after the last file's line: " << run.transcript;
        if (b.position < firstLine && b.files == "1/2") oneDoneBeforeTheFirstLine = true;
        if (b.position > firstLine && b.position < lastLine) keptBelowIt = true;
    }
    EXPECT_TRUE(oneDoneBeforeTheFirstLine) << run.transcript;
    EXPECT_TRUE(keptBelowIt) << run.transcript;
    EXPECT_EQ(bars.back().percent, 100) << run.transcript;
    EXPECT_EQ(bars.back().files, "2/2") << run.transcript;
    EXPECT_EQ(listFolder(dir.file("out")), (std::vector<std::string>{"again.tif", "noise.tif"}));
}

TEST_F(OnATerminal, QuietAndNoProgressDrawNoBar) {
    struct Quiet {
        std::vector<std::string> options;
        bool line;  // whether the file's line is printed
    };
    const Quiet cases[] = {{{"-q"}, false}, {{"--quiet"}, false}, {{"--no-progress"}, true}};
    for (const Quiet& q : cases) {
        SCOPED_TRACE(q.options.front());
        TempDir dir;
        std::vector<std::string> args = {"convert", "-j", "4", input(), "-o", dir.file("noise.png")};
        args.insert(args.end(), q.options.begin(), q.options.end());
        const TerminalSettings settings = watched();
        const TerminalRun run = runToolOnTerminal(args, settings);
        ASSERT_EQ(run.status, 0) << run.transcript;
        EXPECT_EQ(run.transcript.find('%'), std::string::npos) << run.transcript;
        EXPECT_EQ(run.transcript.find(" -> ") != std::string::npos, q.line) << run.transcript;
        EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"noise.png"});
    }
}

// An image is no text: -o - at the terminal would garble it and could send
// it commands, so it is refused, as compressors do, before any work.
TEST_F(OnATerminal, AnImageIsNotWrittenOntoTheTerminal) {
    for (const char* format : {"png", "ppm", "raw"}) {
        SCOPED_TRACE(format);
        const TerminalRun run = runToolOnTerminal({"convert", input(), "-o", "-", "--format", format});
        EXPECT_EQ(run.status, 1) << run.transcript;
        EXPECT_NE(run.transcript.find("geospot: standard output is a terminal"), std::string::npos) << run.transcript;
        EXPECT_LT(run.transcript.size(), 400u) << "pixels on the terminal";
    }
}

} // namespace
