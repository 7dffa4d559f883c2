// A few thousand images identified, opened and read in one process: the
// descriptors stay the same and the resident memory stays flat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageDigest.h"
#include "LoadedModule.h"
#include "ProcessResources.h"
#include "RecordingHostFile.h"
#include "TempDir.h"
#include "WriteFile.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC sets the macro tested above; Clang answers through __has_feature. That test sits in a nested
// #if because a compiler without __has_feature could not parse the call.
#define GEOSPOT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GEOSPOT_UNDER_ASAN 1
#endif
#endif

using robustness::ProcessResources;
using testing_support::LoadedModule;
using testing_support::RecordingHostFile;
using testing_support::TempDir;

namespace {

constexpr int kImages = 3000;
// Images run before the baseline is taken, so that one-time costs such as first-use buffers fall
// into it; the remaining 2700 are measured.
constexpr int kWarmUp = 300;

// Image i: its size, band count and palette vary with i.
std::string soakOne(const LoadedModule& module, const TempDir& dir, int i, int* rowsDelivered = nullptr) {
    // cols runs from 8 to 30 and rows from 4 to 10: image 25 is 10 by 8. The periods 23, 7, 3 and
    // 2 share no factor, so a combination of size, bands and extra files recurs only after 966
    // images.
    const int cols = 8 + i % 23, rows = 4 + i % 7;
    const bool threeBands = i % 3 == 0;
    const std::string base = dir.file("img" + std::to_string(i));
    std::string header = "NCOLS " + std::to_string(cols) + "\nNROWS " + std::to_string(rows) + "\n";
    if (threeBands) header += i % 2 == 0 ? "NBANDS 3\nBAND_RGB 321\n" : "NBANDS 3\n";
    header += "MAPUNITS meters\nXDIM 10\nYDIM 20\n";
    robustness::writeFile(base + ".hdr", header);
    if (!threeBands && i % 2 == 0) {
        std::string palette;
        for (int e = 0; e < 256; ++e) palette += std::to_string(e) + " " + std::to_string(e ^ i) + " 1 2\n";
        robustness::writeFile(base + ".clr", palette);
    }
    // One byte per pixel and band, with no padding: image 6 is 14 by 10 with three bands, so 420
    // bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(cols * rows * (threeBands ? 3 : 1)));
    for (std::size_t p = 0; p < pixels.size(); ++p) pixels[p] = static_cast<std::uint8_t>(p + static_cast<std::size_t>(i));
    RecordingHostFile file(base + ".bil");
    // The pixels are served from memory; no .bil file is written.
    file.setContent(pixels);
    const std::string digest = robustness::digestImage(module.newAnalyzer, file, rowsDelivered);
    std::remove((base + ".hdr").c_str());
    // Images without a palette have no such file; the failed removal is ignored.
    std::remove((base + ".clr").c_str());
    return digest;
}

TEST(Soak, ThousandsOfImagesHoldNothingBack) {
    LoadedModule module;
    TempDir dir;
    int read = 0;
    // rfind from position 0 is a prefix test. A failure here only lowers the count, which the
    // final check against kImages catches.
    for (int i = 0; i < kWarmUp; ++i) read += soakOne(module, dir, i).rfind("identify 2 open 1", 0) == 0 ? 1 : 0;
    const ProcessResources warm = ProcessResources::take();
    for (int i = kWarmUp; i < kImages; ++i) {
        int rows = 0;
        const std::string digest = soakOne(module, dir, i, &rows);
        ASSERT_EQ(digest.rfind("identify 2 open 1", 0), 0u) << "image " << i;
        ASSERT_EQ(rows, 4 + i % 7) << "image " << i << ": every row, and none past the end";
        ++read;
    }
    const ProcessResources done = ProcessResources::take();
    EXPECT_EQ(read, kImages);
    EXPECT_EQ(robustness::differences(warm, done), "");
#if defined(GEOSPOT_UNDER_ASAN)
    // AddressSanitizer holds freed memory in quarantine, so resident memory
    // grows by design there; its leak check covers this run instead.
    RecordProperty("residentGrowthKiB", static_cast<int>(done.residentKiB - warm.residentKiB));
#else
    // Over 2700 images this allows about 776 bytes each, so even a small leak per image exceeds
    // it.
    constexpr long kRssSlackKiB = 2048;
    EXPECT_LE(done.residentKiB - warm.residentKiB, kRssSlackKiB)
        << "resident memory grew from " << warm.residentKiB << " KiB to " << done.residentKiB << " KiB";
#endif
}

} // namespace
