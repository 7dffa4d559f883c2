// Header and palette files cut to nothing and written back, over and over,
// by another writer while identify and open read them. POSIX keeps no writer
// out, so a read may meet any length: every answer must still be a clean one
// (recognised or not, opened or not), never a crash. Now and then each writer
// leaves its file whole for a whole round, counted in rounds rather than
// time, so that some answers are yes however the threads are scheduled.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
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
// After every fourth rewrite it leaves the file whole until the reader has
// finished a round begun after that: a pause of some microseconds would
// let no read through when the reader's rounds are fast (a cut file is
// refused at once) and the writer is held up, by the scheduler or the disk,
// for all of them.
class Rewriter {
public:
    Rewriter(const std::string& path, std::string text, const std::atomic<long>& readerRounds)
        : content(std::move(text)), rounds(readerRounds) {
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        worker = std::thread([this] {
            while (!stop.load()) {
                if (::ftruncate(fd, 0) != 0) break;
                if (::pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size())) break;
                if (++rewrites % 4 != 0) continue;
                // The round under way may have begun on a cut file; the one after it has not.
                const long until = rounds.load() + 2;
                while (rounds.load() < until && !stop.load()) std::this_thread::yield();
                if (rounds.load() >= until) ++wholeRounds;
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
    std::atomic<long> wholeRounds{0};  // rounds that began and ended with the file whole

private:
    std::string content;
    const std::atomic<long>& rounds;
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
    std::atomic<long> rounds{0};  // finished, as the writers count them
    {
        Rewriter headerWriter(header, headerText, rounds);
        Rewriter paletteWriter(palette, paletteText, rounds);
        // kRounds at least, and on until each writer has left its file whole
        // for a round: a writer held up for long makes this longer, not vacuous.
        for (; rounds.load() < kRounds || headerWriter.wholeRounds.load() == 0 || paletteWriter.wholeRounds.load() == 0;
             ++rounds) {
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
    std::printf("of %ld rounds: %d recognised, %d opened\n", rounds.load(), recognised, opened);
}

} // namespace
