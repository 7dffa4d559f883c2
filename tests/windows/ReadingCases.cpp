// Reading whole images through the DLL: tags, every row, palettes and the
// ground resolution, with every file let go afterwards.
#include <initializer_list>
#include <cstdint>
#include <cstring>

#include "support/Check.h"
#include "support/Fixtures.h"
#include "support/HostRuntime.h"
#include "support/Image.h"
#include "tests/support/RealSpellings.h"

using namespace wintest;
using image_tags::ColorMapEntry;

namespace {

// A colour map's worth of data lines "i c0 c1 c2" after a comment,
// components derived from i and seed so that two palettes differ everywhere.
Text paletteText(int seed) {
    // The palette starts with a comment line, which must not count as one of the entries. With
    // seed 7, entry 10 becomes "10 17 37 252"; the remainder by 256 keeps sums within a byte, so
    // entry 250 has 1 as its first component.
    Text text = "! palette\n";
    for (int i = 0; i < kColorMapEntries; ++i) {
        text += Text::number(i) + " " + Text::number((i + seed) % 256) + " " + Text::number((i * 3 + seed) % 256) +
                " " + Text::number((255 - i + seed) % 256) + "\n";
    }
    return text;
}

// Repeats the arithmetic of paletteText, so the two must change together. Alpha must be 255
// although the text never states it, and a null map counts as a mismatch.
bool paletteIs(const ColorMapEntry* map, int seed) {
    if (map == nullptr) return false;
    for (int i = 0; i < kColorMapEntries; ++i) {
        const ColorMapEntry& e = map[i];
        if (e.c0 != (i + seed) % 256 || e.c1 != (i * 3 + seed) % 256 || e.c2 != (255 - i + seed) % 256 || e.alpha != 255)
            return false;
    }
    return true;
}

// The ramp, each component equal to its index, is what a reader offers when it has no usable
// palette.
bool isGreyRamp(const ColorMapEntry* map) {
    if (map == nullptr) return false;
    for (int i = 0; i < kColorMapEntries; ++i) {
        if (map[i].c0 != i || map[i].c1 != i || map[i].c2 != i || map[i].alpha != 255) return false;
    }
    return true;
}

} // namespace

TEST_CASE(readsEveryRowOfASingleBandImage) {
    TempFolder dir;
    // Four columns, three rows after two skipped bytes; a header with
    // Windows line ends.
    dir.write("scene.hdr", Text("NCOLS 4\r\nNROWS 3\r\nSKIPBYTES 2\r\n"));
    // The length of 14 is 2 skipped bytes plus 4 x 3 pixels, just what the header demands. The
    // 0xEE bytes would show up in row 0 if the skip were missed.
    const Text pixels("\xEE\xEE\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 14);
    DiskHostFile file(dir.write("scene.bil", pixels));
    // A mode other than openImage's default of 0, so the check of lastOpenMode shows that the
    // caller's value reached the host file.
    OpenedImage image = openImage(file, 7);
    REQUIRE(image.identified == recognised);
    REQUIRE(image.opened == succeeded);
    CHECK_EQ(file.lastOpenMode, 7);
    FileReader& reader = *image.reader;
    CHECK_EQ(tagInt(reader, imageWidth), 4);
    CHECK_EQ(tagInt(reader, imageLength), 3);
    CHECK_EQ(tagInt(reader, bitsPerSample), 8);
    CHECK_EQ(tagInt(reader, photometricInterpretation), photometricPalette);
    CHECK_EQ(tagInt(reader, samplesPerPixel), 1);
    // One band without a palette file still reports a palette image, so a colour map has to be
    // there.
    CHECK(isGreyRamp(tagColorMap(reader)));
    // Probed while the reader is still alive: the header must be released once opening is done,
    // not when the reader is destroyed.
    CHECK(truncatesWhenUnheld(dir.path() + "scene.hdr"));

    for (int row = 0; row < 3; ++row) {
        Row label("row " + Text::number(row));
        std::uint8_t out[4] = {};
        CHECK_EQ(reader.readRow(row, out), succeeded);
        // Pixels count up from 1 through the file, so row 1, column 2 must hold 1 * 4 + 2 + 1 = 7.
        for (int c = 0; c < 4; ++c) CHECK_EQ(int(out[c]), row * 4 + c + 1);
    }
    std::uint8_t out[4] = {};
    // Rows run from 0 to 2. Asking for row 3 fails, but must leave the reader usable for the read
    // that follows.
    CHECK_EQ(reader.readRow(3, out), failed);
    // Row 0 starts over.
    CHECK_EQ(reader.readRow(0, out), succeeded);
    CHECK_EQ(int(out[0]), 1);
}

// The file stores a row band by band, "rR", "gG", "bB", and readRow returns it pixel by pixel.
// Order 123 gives "rgbRGB"; order 321 takes the third stored band first and gives "bgrBGR". A lone
// 1 or 3 means the same as the full form.
TEST_CASE(readsEveryRowOfAThreeBandImageInEitherBandOrder) {
    const struct {
        const char* bandRgb;
        const char* rows[2];
    } orders[] = {
        {"123", {"rgbRGB", "xyzXYZ"}},
        {"1", {"rgbRGB", "xyzXYZ"}},
        {"321", {"bgrBGR", "zyxZYX"}},
        {"3", {"bgrBGR", "zyxZYX"}},
    };
    for (const auto& order : orders) {
        Row label(Text("BAND_RGB ") + order.bandRgb);
        TempFolder dir;
        dir.write("scene.hdr", "NCOLS 2\nNROWS 2\nNBANDS 3\nBAND_RGB " + Text(order.bandRgb) + "\n");
        DiskHostFile file(dir.write("scene.bil", Text("rRgGbBxXyYzZ")));
        OpenedImage image = openImage(file);
        REQUIRE(image.identified == recognised);
        REQUIRE(image.opened == succeeded);
        CHECK_EQ(tagInt(*image.reader, photometricInterpretation), photometricRgb);
        CHECK_EQ(tagInt(*image.reader, samplesPerPixel), 3);
        CHECK_EQ(tagInt(*image.reader, imageWidth), 2);
        for (int row = 0; row < 2; ++row) {
            char out[6] = {};
            CHECK_EQ(image.reader->readRow(row, out), succeeded);
            // The buffer has no terminator, so the length of 6 is given.
            CHECK_EQ(Text(out, 6), Text(order.rows[row]));
        }
    }
    TempFolder dir;
    dir.write("scene.hdr", Text("NCOLS 2\nNROWS 2\nNBANDS 3\nBAND_RGB 2\n"));
    DiskHostFile file(dir.write("scene.bil", Text("rRgGbBxXyYzZ")));
    OpenedImage image = openImage(file);
    CHECK_EQ(image.identified, recognised);
    // A lone 2 names no order. The sizes still agree at 2 x 2 x 3 = 12 bytes, so the image is
    // recognised and the refusal comes only on opening.
    CHECK_EQ(image.opened, failed);
}

// Rows wide enough for the vector interleave paths and their tails.
TEST_CASE(interleavesWideThreeBandRowsExactly) {
    // 16 and 32 are whole multiples of 16, while 47 and 203 leave 15 and 11 columns over.
    for (int ncols : {16, 32, 47, 203}) {
        Row label("NCOLS " + Text::number(ncols) + ", BAND_RGB 321");
        const int nrows = 2;
        // Neighbouring columns differ by 3, bands by 67 and rows by 89, so a shifted or swapped
        // sample changes the output. Row 1, band 2, column 5 gives 89 + 134 + 15 = 238; larger
        // sums wrap to a byte.
        auto sample = [](int row, int band, int col) { return static_cast<char>((row * 89 + band * 67 + col * 3) & 0xff); };
        Text pixels;
        for (int row = 0; row < nrows; ++row) {
            for (int stored = 0; stored < 3; ++stored) {
                // The stored order is the reverse of the output order, and BAND_RGB 321 must undo
                // it, which is why the expected row below runs through the bands from 0 to 2.
                const int band = 2 - stored;  // stored blue, green, red
                for (int col = 0; col < ncols; ++col) pixels.push_back(sample(row, band, col));
            }
        }
        TempFolder dir;
        dir.write("wide.hdr", "NCOLS " + Text::number(ncols) + "\nNROWS 2\nNBANDS 3\nBAND_RGB 321\n");
        DiskHostFile file(dir.write("wide.bil", pixels));
        OpenedImage image = openImage(file);
        REQUIRE(image.identified == recognised);
        REQUIRE(image.opened == succeeded);
        for (int row = 0; row < nrows; ++row) {
            Text out(static_cast<std::size_t>(3 * ncols), '\0');
            CHECK_EQ(image.reader->readRow(row, &out[0]), succeeded);
            Text expected;
            for (int col = 0; col < ncols; ++col) {
                for (int band = 0; band < 3; ++band) expected.push_back(sample(row, band, col));
            }
            CHECK(out == expected);
        }
    }
}

// Each palette file has its own seed, so the map tells which file it was read from.
TEST_CASE(takesThePaletteFromClrElsePal) {
    const struct {
        const char* label;
        bool clr;
        bool pal;
        int expectedSeed;  // -1: grey ramp
    } rows[] = {
        {".clr only", true, false, 7},
        {".pal only", false, true, 50},
        {"both: .clr wins", true, true, 7},
        {"neither: grey ramp", false, false, -1},
    };
    for (const auto& row : rows) {
        Row label(row.label);
        TempFolder dir;
        dir.write("scene.hdr", Text("NCOLS 2\nNROWS 1\n"));
        if (row.clr) dir.write("scene.clr", paletteText(7));
        if (row.pal) dir.write("scene.pal", paletteText(50));
        DiskHostFile file(dir.write("scene.bil", sequenceBytes(2)));
        OpenedImage image = openImage(file);
        REQUIRE(image.opened == succeeded);
        const ColorMapEntry* map = tagColorMap(*image.reader);
        CHECK(row.expectedSeed < 0 ? isGreyRamp(map) : paletteIs(map, row.expectedSeed));
        for (const char* name : {"scene.hdr", "scene.clr", "scene.pal"}) {
            // A file this row never wrote cannot be probed for being released.
            if ((std::strcmp(name, "scene.clr") == 0 && !row.clr) || (std::strcmp(name, "scene.pal") == 0 && !row.pal))
                continue;
            Row held(Text("let go, with its mapping: ") + name);
            // The image is still open here. With both palettes present, the unused .pal is probed
            // as well.
            CHECK(truncatesWhenUnheld(dir.path() + name));
        }
    }
}

TEST_CASE(paletteWithTooFewLinesGivesTheGreyRamp) {
    TempFolder dir;
    Text text = paletteText(7);
    // The search starts before the final newline and so finds the one ending the line before;
    // erasing after it drops entry 255 alone.
    text.erase(text.rfind('\n', text.size() - 2) + 1);  // 255 data lines
    dir.write("scene.hdr", Text("NCOLS 2\nNROWS 1\n"));
    dir.write("scene.clr", text);
    dir.write("scene.pal", paletteText(50));  // not tried once the .clr opened
    DiskHostFile file(dir.write("scene.bil", sequenceBytes(2)));
    OpenedImage image = openImage(file);
    REQUIRE(image.opened == succeeded);
    // The 255 good entries are not used in part: the whole map falls back to the ramp.
    CHECK(isGreyRamp(tagColorMap(*image.reader)));
}

// Resolution is pixels per inch or centimetre. Two feet a pixel are 24 inches, giving 1/24, and
// ten metres are 1000 cm, giving 0.001. A dimension that is absent or does not convert falls back
// by itself to 1/NCOLS or 1/NROWS, here 1/4 and 1/2, while the unit still follows MAPUNITS. In
// "0x10" only the leading 0 is read, so the result is infinite.
TEST_CASE(resolutionAndUnitAsTheHeaderStatesThem) {
    const struct {
        const char* label;
        const char* keywords;
        double x;
        double y;
        ResolutionUnit unit;
    } rows[] = {
        {"feet", "MAPUNITS feet\nXDIM 2\nYDIM 2\n", 0.041666666666666664, 0.041666666666666664, unitInch},
        {"meters", "MAPUNITS meters\nXDIM 10\nYDIM 10\n", 0.001, 0.001, unitCentimetre},
        {"METERS", "MAPUNITS METERS\nXDIM 10\nYDIM 10\n", 0.001, 0.001, unitCentimetre},
        {"inches", "MAPUNITS inches\nXDIM 4\nYDIM 4\n", 0.25, 0.25, unitInch},
        {"no dimensions", "", 1.0 / 4, 1.0 / 2, unitNone},
        {"YDIM only", "MAPUNITS meters\nYDIM 10\n", 1.0 / 4, 0.001, unitCentimetre},
        // A value that does not convert: one image per unit, in MAPUNITS.
        {"YDIM tall", "MAPUNITS meters\nXDIM 10\nYDIM tall\n", 0.001, 1.0 / 2, unitCentimetre},
        {"XDIM 1e, feet", "MAPUNITS feet\nXDIM 1e\nYDIM 2\n", 1.0 / 4, 0.041666666666666664, unitInch},
        {"inf and nan, inches", "MAPUNITS inches\nXDIM inf\nYDIM nan\n", 1.0 / 4, 1.0 / 2, unitInch},
        {"0x is zero", "XDIM 0x\nYDIM 0x10\n", spellings::kInfinity, spellings::kInfinity, unitNone},
    };
    for (const auto& row : rows) {
        Row label(row.label);
        TempFolder dir;
        dir.write("scene.hdr", "NCOLS 4\nNROWS 2\n" + Text(row.keywords));
        DiskHostFile file(dir.write("scene.bil", sequenceBytes(8)));
        OpenedImage image = openImage(file);
        REQUIRE(image.opened == succeeded);
        // The tags are 32-bit reals, so the expected double is rounded the same way before the
        // exact comparison.
        CHECK_EQ(tagReal(*image.reader, xResolution), static_cast<float>(row.x));
        CHECK_EQ(tagReal(*image.reader, yResolution), static_cast<float>(row.y));
        CHECK_EQ(tagInt(*image.reader, resolutionUnit), row.unit);
    }
}

namespace {

// The 32-bit real nearest to v, infinite from half a step past the largest on.
float nearestFloat(double v) {
    // This is the midpoint between the largest finite float and 2^128. Values from here on are
    // handled before the cast, because converting a double outside the float range is undefined in
    // C++.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (v >= kOverflow) return __builtin_huge_valf();
    if (v <= -kOverflow) return -__builtin_huge_valf();
    return static_cast<float>(v);
}

} // namespace

// The resolution tags of every spelling are what msvcrt.dll's own "%lf" makes
// of the value, in metres: XDIM and YDIM read as the home platform reads them.
TEST_CASE(resolutionTagsReadEverySpellingAsMsvcrt) {
    for (const auto& row : spellings::kRealSpellings) {
        // A spelling is a head, one character repeated fillCount times, and a tail, which keeps
        // very long numbers short in the table.
        const Text value = Text(row.head) + Text(static_cast<std::size_t>(row.fillCount), row.fill) + Text(row.tail);
        Row label("\"" + (value.size() <= 40 ? value : value.substr(0, 40) + "...") + "\"");
        double dim = 0.0;
        // The runtime's own parser supplies the expected value. When it converts nothing, dim
        // stays 0 and is not used.
        const bool converts = sscanf(value.c_str(), "%lf", &dim) == 1;
        TempFolder dir;
        dir.write("scene.hdr", "NCOLS 4\nNROWS 2\nMAPUNITS meters\nXDIM " + value + "\nYDIM " + value + "\n");
        DiskHostFile file(dir.write("scene.bil", sequenceBytes(8)));
        OpenedImage image = openImage(file);
        REQUIRE(image.opened == succeeded);
        // One over the metres per pixel, times 0.01, gives pixels per centimetre: 10 becomes
        // 0.001. Keep the order of the operations, since another could round differently and the
        // comparison is exact. A zero dimension gives infinity, which nearestFloat passes on.
        CHECK_EQ(tagReal(*image.reader, xResolution), converts ? nearestFloat(1.0 / dim * 0.01) : 1.0f / 4);
        CHECK_EQ(tagReal(*image.reader, yResolution), converts ? nearestFloat(1.0 / dim * 0.01) : 1.0f / 2);
        // The unit comes from MAPUNITS alone, so it stays centimetres even when neither dimension
        // converts.
        CHECK_EQ(tagInt(*image.reader, resolutionUnit), unitCentimetre);
    }
}
