// Header and palette files cut to nothing and written back, over and over,
// by another writer while identify and open read them. POSIX keeps no writer
// out, so a read may meet any length: every answer must still be a clean one
// (recognised or not, opened or not), never a crash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <geospot/HostCodes.h>

#include "LoadedModule.h"
#include "RecordingHostFile.h"
#include "TempDir.h"

using testing_support::LoadedModule;
using testing_support::RecordingHostFile;
using testing_support::TempDir;

namespace {

constexpr std::size_t kTextBytes = 256 * 1024;  // many pages, so that a cut lands inside a read
constexpr int kRounds = 4000;

// Text of kTextBytes bytes: the given lines, then comment filler.
std::string padded(std::string text) {
    while (text.size() < kTextBytes) text += "! filler that no lookup reads\n";
    text.resize(kTextBytes);
    return text;
}

// Cuts the file to nothing and writes its text back until told to stop.
class Rewriter {
public:
    Rewriter(const std::string& path, std::string text) : content(std::move(text)) {
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        worker = std::thread([this] {
            while (!stop.load()) {
                if (::ftruncate(fd, 0) != 0) break;
                if (::pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size())) break;
                // Now and then whole for a moment, so that some reads get through.
                if (++rewrites % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    ~Rewriter() {
        stop = true;
        worker.join();
        ::close(fd);
    }
    Rewriter(const Rewriter&) = delete;
    Rewriter& operator=(const Rewriter&) = delete;

    std::atomic<long> rewrites{0};

private:
    std::string content;
    int fd = -1;
    std::atomic<bool> stop{false};
    std::thread worker;
};

TEST(TextRewrite, HeaderAndPaletteCutWhileReadGiveCleanAnswers) {
    LoadedModule module;
    TempDir dir;
    const std::string headerText = padded("NCOLS 4\nNROWS 2\nXDIM 2\nYDIM 2\nMAPUNITS inches\n");
    std::string paletteLines;
    for (int i = 0; i < 256; ++i) paletteLines += std::to_string(i) + " 1 2 3\n";
    const std::string paletteText = padded(paletteLines);
    const std::string header = dir.write("scene.hdr", headerText);
    const std::string palette = dir.write("scene.clr", paletteText);
    const std::vector<std::uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    RecordingHostFile file(dir.write("scene.bil", pixels));
    file.setContent(pixels);

    int recognised = 0, opened = 0;
    {
        Rewriter headerWriter(header, headerText);
        Rewriter paletteWriter(palette, paletteText);
        for (int round = 0; round < kRounds; ++round) {
            std::unique_ptr<FileAnalyzer> analyzer(module.newAnalyzer());
            const int identified = analyzer->identify(&file, nullptr);
            ASSERT_TRUE(identified == host_codes::recognised || identified == host_codes::notRecognised);
            if (identified != host_codes::recognised) continue;
            ++recognised;
            std::unique_ptr<FileReader> reader(analyzer->createReader(&file));
            const int result = reader->open(0);
            ASSERT_TRUE(result == host_codes::succeeded || result == host_codes::failed);
            if (result == host_codes::succeeded) ++opened;
        }
        EXPECT_GT(headerWriter.rewrites.load(), 0);
        EXPECT_GT(paletteWriter.rewrites.load(), 0);
    }
    EXPECT_GT(recognised, 0) << "the race never let identify through";
    EXPECT_GT(opened, 0) << "the race never let open through";
    std::printf("of %d rounds: %d recognised, %d opened\n", kRounds, recognised, opened);
}

} // namespace
