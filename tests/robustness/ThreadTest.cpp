// Many threads, each with analyzers and readers of its own, over the same
// files and over files of their own, learn exactly what one thread learns.
// The module's code is linked in, exports included, so that the whole of it
// runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ImageDigest.h"
#include "host/ModuleExports.h"
#include "RecordingHostFile.h"
#include "TempDir.h"
#include "WriteFile.h"

using testing_support::RecordingHostFile;
using testing_support::TempDir;

namespace {

struct Sample {
    std::string name, header, palette;
    std::size_t pixelBytes;
};

// pixelBytes must agree with the header: palette is 16 x 8 = 128, grey 9 x 5 plus 3 skipped = 48,
// rgb 7 x 6 x 3 = 126, and bgr 6 rows of 24 = 144.
const Sample kSamples[] = {
    {"palette", "NCOLS 16\nNROWS 8\nMAPUNITS meters\nXDIM 30\nYDIM 30\n", "! map\n", 128},
    {"grey", "NCOLS 9\nNROWS 5\nSKIPBYTES 3\n", "", 48},
    {"rgb", "NCOLS 7\nNROWS 6\nNBANDS 3\nBAND_RGB 123\nMAPUNITS feet\nXDIM 2\nYDIM 4\n", "", 126},
    {"bgr", "NCOLS 7\nNROWS 6\nNBANDS 3\nBAND_RGB 321\nRECORDSKIPBYTES 1\nBANDROWBYTES 7\nTOTALROWBYTES 24\n", "", 144},
};

std::string paletteOf(const Sample& s) {
    if (s.palette.empty()) return "";
    std::string text = s.palette;
    // Entry 90 becomes "90 165 7 30": three columns differ in how they change, so mixed-up columns
    // or entries alter the colours.
    for (int i = 0; i < 256; ++i) text += std::to_string(i) + " " + std::to_string(255 - i) + " 7 " + std::to_string(i / 3) + "\n";
    return text;
}

std::vector<std::uint8_t> pixelsOf(const Sample& s) {
    std::vector<std::uint8_t> pixels(s.pixelBytes);
    // Depends on the sample alone, so shared and own copies have equal pixels. The cast wraps at
    // 256: byte 20 of grey is 260 + 4 = 264, stored as 8.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 13 + s.name.size());
    return pixels;
}

// Writes the sample's files into folder and returns the pixel file's path.
std::string writeSample(const std::string& folder, const Sample& s) {
    const std::string base = folder + "/" + s.name;
    robustness::writeFile(base + ".hdr", s.header);
    if (!s.palette.empty()) robustness::writeFile(base + ".clr", paletteOf(s));
    // The file on disk has the right length but holds zeros; digestOf serves the real pixels from
    // memory.
    robustness::writeFile(base + ".bil", std::string(s.pixelBytes, '\0'));
    return base + ".bil";
}

std::string digestOf(NewRastrelFileAnalyzerFn newAnalyzer, const std::string& pixelPath, const Sample& s) {
    // A host file of its own for each digest, because it keeps its position and call log without
    // locking.
    RecordingHostFile file(pixelPath);
    file.setContent(pixelsOf(s));
    return robustness::digestImage(newAnalyzer, file);
}

TEST(Threads, ManyReadersGiveTheSameResultsAsOne) {
    TempDir dir;
    std::vector<std::string> shared, reference;
    for (const Sample& s : kSamples) {
        shared.push_back(writeSample(dir.path(), s));
        // Taken before any thread starts, and in the order of kSamples, so one index serves
        // shared, reference and kSamples.
        reference.push_back(digestOf(&newRastrelFileAnalyzer, shared.back(), s));
        // Without this, threads that all failed in the same way would match the reference and
        // pass.
        ASSERT_EQ(reference.back().rfind("identify 2 open 1", 0), 0u) << s.name << ": " << reference.back().substr(0, 40);
    }

    constexpr int kThreads = 8;
    constexpr int kRounds = 25;
    // Workers only count; the checks come after the join.
    std::atomic<int> mismatches{0};
    std::atomic<int> digests{0};
    std::vector<std::string> ownFolders;
    for (int t = 0; t < kThreads; ++t) {
        // Filled completely before the first thread starts, so the workers read the vector while
        // nothing changes it.
        ownFolders.push_back(dir.path() + "/thread" + std::to_string(t));
        std::filesystem::create_directory(ownFolders.back());
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it. The rest is held by reference and
        // outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            // Files of this thread's own, written and read while the others run.
            std::vector<std::string> own;
            for (const Sample& s : kSamples) own.push_back(writeSample(ownFolders[static_cast<std::size_t>(t)], s));
            for (int round = 0; round < kRounds; ++round) {
                for (std::size_t i = 0; i < std::size(kSamples); ++i) {
                    // Each thread starts at a different offset, so different samples are read at
                    // once: thread 5 begins with sample 1.
                    const std::size_t k = (i + static_cast<std::size_t>(t)) % std::size(kSamples);
                    if (digestOf(&newRastrelFileAnalyzer, shared[k], kSamples[k]) != reference[k]) ++mismatches;
                    // The reference came from the shared folder, so this also requires that the
                    // digest not depend on the path.
                    if (digestOf(&newRastrelFileAnalyzer, own[k], kSamples[k]) != reference[k]) ++mismatches;
                    digests += 2;
                }
                if (moduleIdentify(0) == nullptr || moduleIdentify(7) != nullptr) ++mismatches;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    // 8 threads x 25 rounds x 2 digests x 4 samples = 1600, which shows that no comparison was
    // skipped.
    EXPECT_EQ(digests.load(), kThreads * kRounds * 2 * static_cast<int>(std::size(kSamples)));
}

} // namespace
