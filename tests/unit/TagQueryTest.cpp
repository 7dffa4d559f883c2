// Image attributes by TIFF tag number.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "ReaderFixture.h"
#include "host/HostCodes.h"
#include "host/ImageTags.h"

namespace reader_test {
namespace {

// Filled in before each query, so that a getTag which reports success without writing shows up as
// an unlikely number.
constexpr std::uint32_t kUntouched = 0xA5A5A5A5u;

// Uses EXPECT because ASSERT macros only work in functions returning void. After a failed query
// the caller goes on with the fill pattern.
std::int32_t intTag(FileReader& reader, int tag) {
    std::int32_t value = static_cast<std::int32_t>(kUntouched);
    EXPECT_EQ(reader.getTag(tag, &value), host_codes::succeeded) << "tag " << tag;
    return value;
}

// The storage must be a 32-bit float, as the resolutions are answered in that width, not as the
// double the record holds.
float realTag(FileReader& reader, int tag) {
    float value = 0.0f;
    EXPECT_EQ(reader.getTag(tag, &value), host_codes::succeeded) << "tag " << tag;
    return value;
}

TEST(TagQuery, AnswersTheNineTagsOfAnOpenedSingleBandImage) {
    Image image("NCOLS 10\nNROWS 5\nNBITS 8\nMAPUNITS meters\nXDIM 10\nYDIM 4\n", countingBytes(50));
    auto reader = image.opened();
    EXPECT_EQ(intTag(*reader, image_tags::imageWidth), 10);
    EXPECT_EQ(intTag(*reader, image_tags::imageLength), 5);
    EXPECT_EQ(intTag(*reader, image_tags::bitsPerSample), 8);
    EXPECT_EQ(intTag(*reader, image_tags::photometricInterpretation), image_tags::photometricPalette);
    EXPECT_EQ(intTag(*reader, image_tags::samplesPerPixel), 1);
    // XDIM 10 in metres is 1000 centimetres per pixel, so 1 / 1000 = 0.001 pixels per centimetre.
    // YDIM 4 gives 1 / 400 = 0.0025 in the same way.
    EXPECT_EQ(realTag(*reader, image_tags::xResolution), 0.001f);
    EXPECT_EQ(realTag(*reader, image_tags::yResolution), 0.0025f);
    EXPECT_EQ(intTag(*reader, image_tags::resolutionUnit), image_tags::unitCentimetre);

    const PaletteEntry* colorMap = nullptr;
    // This tag answers with a pointer, so the storage passed is the address of a pointer and not a
    // table to fill.
    ASSERT_EQ(reader->getTag(image_tags::colorMap, &colorMap), host_codes::succeeded);
    // The pointer leads into the reader's own record, so it is good only as long as the reader
    // lives.
    EXPECT_EQ(colorMap, &reader->currentRecord().palette[0]);
    EXPECT_TRUE(sameEntry(colorMap[7], 7, 7, 7));  // the grey ramp: no palette file
    // Asked again, the same answers.
    EXPECT_EQ(intTag(*reader, image_tags::imageWidth), 10);
    EXPECT_EQ(realTag(*reader, image_tags::xResolution), 0.001f);
    const PaletteEntry* again = nullptr;
    ASSERT_EQ(reader->getTag(image_tags::colorMap, &again), host_codes::succeeded);
    EXPECT_EQ(again, colorMap);
    // All answers come from the record; no query touches the host file.
    EXPECT_TRUE(image.calls().empty());
}

TEST(TagQuery, UnsupportedTagsReturnZeroAndLeaveTheStorage) {
    Image image("NCOLS 2\nNROWS 1\n", {0, 0});
    auto reader = image.opened();
    // Several of these stand right beside tags that are answered, such as 259 after bits per
    // sample (258) and 321 after the colour map (320).
    for (int tag : {259, -1, 255, 321, 999, 0, 263, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(tag);
        // Eight bytes wide, so a stray write of an integer, a float or a pointer would all be
        // noticed.
        std::uint64_t storage = 0xA5A5A5A5A5A5A5A5ull;
        EXPECT_EQ(reader->getTag(tag, &storage), host_codes::failed);
        EXPECT_EQ(storage, 0xA5A5A5A5A5A5A5A5ull);
    }
}

TEST(TagQuery, PhotometricDependsOnTheBandCountAlone) {
    const struct {
        std::int32_t nbands;
        std::int32_t photometric;
    } cases[] = {{1, 3}, {2, 2}, {3, 2}, {0, 2}, {-1, 2}};
    // An empty header will do, since the readers are built from hand-made records and neither
    // checked nor opened.
    Image image("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nbands);
        HeaderRecord r{};
        r.nbands = c.nbands;
        auto reader = image.withRecord(r);
        EXPECT_EQ(intTag(*reader, image_tags::photometricInterpretation), c.photometric);
        EXPECT_EQ(intTag(*reader, image_tags::samplesPerPixel), c.nbands);
    }
}

TEST(TagQuery, IntegerAnswersAreCopiedWithoutRangeCheck) {
    Image image("");
    HeaderRecord r{};
    // Values that no real image has: they must come back exactly as held, with no clamping and no
    // failure.
    r.ncols = -5;
    r.nrows = std::numeric_limits<std::int32_t>::max();
    r.nbits = 0;
    r.resolutionUnit = 7;
    auto reader = image.withRecord(r);
    EXPECT_EQ(intTag(*reader, image_tags::imageWidth), -5);
    EXPECT_EQ(intTag(*reader, image_tags::imageLength), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(intTag(*reader, image_tags::bitsPerSample), 0);
    EXPECT_EQ(intTag(*reader, image_tags::resolutionUnit), 7);
}

TEST(TagQuery, ResolutionsAreNarrowedToTheNearest32BitReal) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr float finf = std::numeric_limits<float>::infinity();
    // The limits assume IEEE 754 rounding to nearest. FLT_MAX is 0x1.fffffep127 and the next step
    // would be 2 to the 128th, so 0x1.ffffffp127 lies half way between them. Anything below that
    // returns to FLT_MAX; the half-way value itself goes to infinity.
    const struct {
        double held;
        float answered;
    } cases[] = {
        {0.001, 0.001f},
        {0.041666666666666664, 0.041666666666666664f},
        {1.0 / 3.0, 1.0f / 3.0f},
        {inf, finf},
        {-inf, -finf},
        {1e39, finf},  // beyond the 32-bit range
        {-1e39, -finf},
        {static_cast<double>(FLT_MAX), FLT_MAX},
        {0x1.fffffefp127, FLT_MAX},  // past the largest float, nearer to it than to infinity
        {0x1.ffffffp127, finf},      // half way rounds to even: infinity
        {1e-50, 0.0f},
    };
    Image image("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        HeaderRecord r{};
        r.xResolution = c.held;
        // The opposite sign covers negative values and would reveal the two tags being swapped.
        // For 1e-50 the answer is negative zero, which compares equal to 0.0f.
        r.yResolution = -c.held;
        auto reader = image.withRecord(r);
        EXPECT_EQ(realTag(*reader, image_tags::xResolution), c.answered);
        EXPECT_EQ(realTag(*reader, image_tags::yResolution), -c.answered);
    }
}

TEST(TagQuery, AnInfiniteResolutionFromXdimZeroStaysInfinite) {
    Image image("NCOLS 2\nNROWS 1\nXDIM 0\n", {0, 0});
    auto reader = image.opened();
    const float x = realTag(*reader, image_tags::xResolution);
    // The sign is checked too, because isinf alone would accept negative infinity.
    EXPECT_TRUE(std::isinf(x) && x > 0);
}

TEST(TagQuery, TheColorMapShowsALaterOpensPalette) {
    Image image("NCOLS 2\nNROWS 1\n", {0, 0});
    auto reader = image.opened();
    const PaletteEntry* colorMap = nullptr;
    ASSERT_EQ(reader->getTag(image_tags::colorMap, &colorMap), host_codes::succeeded);
    ASSERT_TRUE(isGreyRamp(colorMap));

    std::string clr;
    // Each line gives an index and three colour values, the last equal to the index, so entry 7
    // becomes 200, 100, 7 and differs from the grey ramp's 7, 7, 7.
    for (int i = 0; i < 256; ++i) clr += std::to_string(i) + " 200 100 " + std::to_string(i) + "\n";
    image.dir.write("scene.clr", clr);
    ASSERT_EQ(reader->open(0), host_codes::succeeded);
    // The pointer was fetched before the palette file existed and is not asked for again, so the
    // second open must have refilled the same table in place.
    EXPECT_TRUE(sameEntry(colorMap[7], 200, 100, 7));
}

TEST(TagQuery, AThreeBandReadersColorMapIsAllZeroWithAPaletteFileBesideIt) {
    Image image("NCOLS 2\nNROWS 1\nNBANDS 3\n", countingBytes(6));
    std::string clr;
    for (int i = 0; i < 256; ++i) clr += std::to_string(i) + " 200 100 50\n";
    // Written before the open, so the zeros below show that a three-band open leaves the file
    // unused rather than that it found none.
    image.dir.write("scene.clr", clr);
    auto reader = image.opened();
    const PaletteEntry* colorMap = nullptr;
    ASSERT_EQ(reader->getTag(image_tags::colorMap, &colorMap), host_codes::succeeded);
    for (int i = 0; i < geospot::kPaletteSize; ++i) {
        const PaletteEntry& e = colorMap[i];
        // Alpha is checked with the colours. The grey ramp of a single-band image would fail here
        // from entry 1 on at the latest.
        ASSERT_TRUE(e.c0 == 0 && e.c1 == 0 && e.c2 == 0 && e.alpha == 0) << "entry " << i;
    }
}

} // namespace
} // namespace reader_test
