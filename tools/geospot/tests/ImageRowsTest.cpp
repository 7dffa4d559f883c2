// The rows each worker reads through a reader of its own: the same rows as
// one reader delivers, further down only, and never from a file that was
// replaced by another image meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeoSpotImage.h"
#include "ImageRows.h"
#include "ModuleLibrary.h"
#include "SampleDesign.h"
#include "SampleWriter.h"
#include "TempDir.h"

using namespace geospot_tool;
using geospot_client::GeoSpotImage;
using geospot_client::ImageError;
using geospot_client::ModuleLibrary;
using testing_support::TempDir;

namespace {

// Only the picture, the band count and the size are set; the other fields keep the defaults of
// SampleDesign, so two scenes of one size describe the same image.
samples::SampleDesign sceneOf(int width, int height) {
    samples::SampleDesign d;
    d.picture = samples::Picture::scene;
    d.nbands = 3;
    d.width = width;
    d.height = height;
    return d;
}

// Builds the expected bytes from the design alone, without opening the file. The rows are joined
// with nothing between them, which is the layout read() has to leave in its buffer.
std::vector<std::uint8_t> delivered(const samples::SampleDesign& d, int first, int count) {
    std::vector<std::uint8_t> all, row;
    for (int y = first; y < first + count; ++y) {
        samples::deliveredRow(d, y, row);
        all.insert(all.end(), row.begin(), row.end());
    }
    return all;
}

TEST(ImageRows, EachWorkerReadsTheRowsItAsksFor) {
    TempDir dir;
    const samples::SampleDesign design = sceneOf(37, 100);
    samples::writeSample(design, dir.file("in"));
    const ModuleLibrary module(GEOSPOT_MODULE_PATH);
    GeoSpotImage image(module, dir.file("in.bil"));
    image.requireRows();
    ProgressSlot progress;
    ImageRows rows(module, dir.file("in.bil"), image, progress, 3);
    const std::size_t rowBytes = image.rowBytes();
    // Each worker's own starts only rise, but the workers are mixed: worker 2 is at row 10 before
    // worker 1 asks for row 4. Gaps are allowed, as when worker 0 goes on from row 3 to row 20.
    const struct {
        unsigned worker;
        int first, count;
    } reads[] = {{0, 0, 4}, {2, 10, 3}, {1, 4, 6}, {0, 20, 5}, {2, 13, 1}, {1, 40, 60}};
    for (const auto& r : reads) {
        SCOPED_TRACE("worker " + std::to_string(r.worker) + " row " + std::to_string(r.first));
        std::vector<std::uint8_t> got(static_cast<std::size_t>(r.count) * rowBytes);
        rows.read(r.worker, r.first, static_cast<std::uint32_t>(r.count), got.data());
        EXPECT_EQ(got, delivered(design, r.first, r.count));
    }
    std::vector<std::uint8_t> back(rowBytes);
    EXPECT_THROW(rows.read(2, 5, 1, back.data()), ImageError) << "worker 2 had reached row 14";
    // The rows read add up to 4, 7, 13, 18, 19 and 79, so the last read is the one that passes 64.
    // 79 of 100 in thousandths is 790, and the refused read adds nothing.
    EXPECT_EQ(progress.value(), 790u) << "79 of 100 rows read, counted every 64";
}

TEST(ImageRows, AFileReplacedByAnotherImageIsRefused) {
    TempDir dir;
    samples::writeSample(sceneOf(37, 50), dir.file("in"));
    const ModuleLibrary module(GEOSPOT_MODULE_PATH);
    GeoSpotImage image(module, dir.file("in.bil"));
    image.requireRows();
    ProgressSlot progress;
    ImageRows rows(module, dir.file("in.bil"), image, progress, 2);
    std::vector<std::uint8_t> buffer(image.rowBytes() * 2);
    // Worker 0 has its reader while the file is still the first image. Worker 1 has read nothing
    // yet, so its first read comes after the replacement below.
    rows.read(0, 0, 2, buffer.data());
    // The next worker opens another picture: wider, or as wide with a prefix before its rows.
    samples::SampleDesign prefixed = sceneOf(37, 50);
    // Width, height and bands equal those of the first image, so a comparison of the sizes alone
    // would not tell the two apart.
    prefixed.skipBytes = 64;
    for (const samples::SampleDesign& other : {sceneOf(38, 50), prefixed}) {
        samples::writeSample(other, dir.file("in"));
        try {
            // Both passes ask worker 1, so the refusal in the first pass must not leave it with a
            // reader that the second pass would accept.
            rows.read(1, 2, 2, buffer.data());
            // FAIL returns from the test instead of throwing, so the catch below cannot hide it.
            FAIL() << "a second reader of another image was taken";
        } catch (const ImageError& e) {
            EXPECT_STREQ(e.what(), "changed while it was being converted");
        }
    }
}

} // namespace
