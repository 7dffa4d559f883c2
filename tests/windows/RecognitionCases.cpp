// Recognition by content through the DLL: the header beside the pixel file,
// found by Windows path rules, must demand exactly the pixel file's length.

#include <memory>
#include "support/Check.h"
#include "support/Fixtures.h"
#include "support/Image.h"

using namespace wintest;

namespace {

struct RecognitionRow {
    const char* label;
    const char* header;  // nullptr: no header file at all
    std::size_t pixelBytes;
    IdentifyResult expected;
};

const RecognitionRow kRecognitionRows[] = {
    {"exact size", "NCOLS 10\nNROWS 5\n", 50, recognised},
    {"one byte too many", "NCOLS 10\nNROWS 5\n", 51, notRecognised},
    {"skipped leading byte", "NCOLS 10\nNROWS 5\nSKIPBYTES 1\n", 51, recognised},
    {"three bands", "NCOLS 10\nNROWS 5\nNBANDS 3\n", 150, recognised},
    {"four-bit samples, remainder dropped", "NCOLS 3\nNROWS 2\nNBITS 4\n", 2, recognised},
    {"keywords in lower case", "ncols 10\nnrows 5\n", 50, recognised},
    {"no NROWS", "NCOLS 10\n", 10, notRecognised},
    {"empty header", "", 0, notRecognised},
    {"no header file", nullptr, 50, notRecognised},
};

} // namespace

TEST_CASE(recognisesByHeaderAndPixelSize) {
    for (const auto& row : kRecognitionRows) {
        Row label(row.label);
        TempFolder dir;
        if (row.header != nullptr) dir.write("scene.hdr", Text(row.header));
        DiskHostFile file(dir.write("scene.bil", sequenceBytes(row.pixelBytes)));
        CHECK_EQ(openImage(file).identified, row.expected);
        // The header file and its mapping are let go whatever the outcome.
        if (row.header != nullptr) CHECK(truncatesWhenUnheld(dir.path() + "scene.hdr"));
    }
}

TEST_CASE(headerHeldExclusivelyElsewhereIsNotRead) {
    // The header is opened with no sharing, so a file that someone else has
    // open cannot be read; once the module is done, nobody holds it.
    TempFolder dir;
    const Text header = dir.write("scene.hdr", Text("NCOLS 10\nNROWS 5\n"));
    DiskHostFile file(dir.write("scene.bil", sequenceBytes(50)));
    {
        HANDLE other = ::CreateFileA(header.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        REQUIRE(other != INVALID_HANDLE_VALUE);
        CHECK_EQ(openImage(file).identified, notRecognised);
        ::CloseHandle(other);
    }
    CHECK_EQ(openImage(file).identified, recognised);
    CHECK(truncatesWhenUnheld(header));
}
