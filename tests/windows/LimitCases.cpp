// What a 32-bit process shows and a 64-bit one hides: sizes that do not fit
// a 32-bit size_t, or the address space, are refused, never cut down.
#include <cstdint>

#include "support/Check.h"
#include "support/Fixtures.h"
#include "support/Image.h"

using namespace wintest;

TEST_CASE(bandBuffersBeyondThe32BitRangeAreRefused) {
    static_assert(sizeof(std::size_t) == 4, "the point is a 32-bit size_t");
    const struct {
        const char* label;
        const char* header;
    } rows[] = {
        // 32 bits x 2^30 columns: 2^32 bytes a band row, 0 when cut to 32 bits.
        {"band row of 2^32 bytes", "NCOLS 1073741824\nNROWS 1\nNBITS 32\nNBANDS 3\nBANDROWBYTES 1\nTOTALROWBYTES 3\n"},
        {"band row of 2^32 + 4 bytes", "NCOLS 1073741825\nNROWS 1\nNBITS 32\nNBANDS 3\nBANDROWBYTES 1\nTOTALROWBYTES 3\n"},
        // Three rows of 700 MB fit size_t but not a 2 GB address space.
        {"three band rows beyond the address space", "NCOLS 700000000\nNROWS 1\nNBANDS 3\nBANDROWBYTES 1\nTOTALROWBYTES 3\n"},
    };
    for (const auto& row : rows) {
        Row label(row.label);
        TempFolder dir;
        dir.write("scene.hdr", Text(row.header));
        DiskHostFile file(dir.write("scene.bil", Text("abc")));
        OpenedImage image = openImage(file);
        CHECK_EQ(image.identified, recognised);
        CHECK_EQ(image.opened, failed);
        char out[16] = {};
        if (image.reader) CHECK_EQ(image.reader->readRow(0, out), failed);
        CHECK(truncatesWhenUnheld(dir.path() + "scene.hdr"));
    }
    // The module is still sound afterwards.
    TempFolder dir;
    dir.write("scene.hdr", Text("NCOLS 1\nNROWS 1\nNBANDS 3\n"));
    DiskHostFile file(dir.write("scene.bil", Text("abc")));
    CHECK_EQ(openImage(file).opened, succeeded);
}

TEST_CASE(textFilesBeyond4GiBAreNotTakenForShortOnes) {
    // Lengths of 2^32 + n bytes, n when cut to 32 bits: the file is over the
    // 1 MiB limit and refused, though its first n bytes form a valid text.
    const std::uint64_t beyond = std::uint64_t{1} << 32;
    TempFolder dir;
    const Text header = "NCOLS 10\nNROWS 5\n";
    dir.writeSparse("big.hdr", header, beyond + header.size());
    DiskHostFile big(dir.write("big.bil", sequenceBytes(50)));
    CHECK_EQ(openImage(big).identified, notRecognised);

    Text palette = "! palette\n";
    for (int i = 0; i < kColorMapEntries; ++i) palette += Text::number(i) + " 9 9 9\n";
    dir.write("scene.hdr", header);
    dir.writeSparse("scene.clr", palette, beyond + palette.size());
    DiskHostFile file(dir.write("scene.bil", sequenceBytes(50)));
    OpenedImage image = openImage(file);
    REQUIRE(image.opened == succeeded);
    const ColorMapEntry* map = tagColorMap(*image.reader);
    REQUIRE(map != nullptr);
    CHECK_EQ(int(map[0].c0), 0);  // grey ramp, not the 9s of a cut text
    CHECK_EQ(int(map[200].c1), 200);
}
