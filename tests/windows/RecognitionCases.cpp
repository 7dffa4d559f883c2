// Recognition by content through the DLL: the header beside the pixel file,
// found by Windows path rules, must demand exactly the pixel file's length.
#include <memory>
#include <string>

#include "Check.h"
#include "Fixtures.h"
#include "Image.h"
#include "host/Exceptions.h"

using namespace wintest;

namespace {

struct RecognitionRow {
    const char* label;
    const char* header;  // nullptr: no header file at all
    std::size_t pixelBytes;
    int expected;
};

const RecognitionRow kRecognitionRows[] = {
    {"exact size", "NCOLS 10\nNROWS 5\n", 50, 2},
    {"one byte too many", "NCOLS 10\nNROWS 5\n", 51, 0},
    {"skipped leading byte", "NCOLS 10\nNROWS 5\nSKIPBYTES 1\n", 51, 2},
    {"three bands", "NCOLS 10\nNROWS 5\nNBANDS 3\n", 150, 2},
    {"four-bit samples, remainder dropped", "NCOLS 3\nNROWS 2\nNBITS 4\n", 2, 2},
    {"keywords in lower case", "ncols 10\nnrows 5\n", 50, 2},
    {"no NROWS", "NCOLS 10\n", 10, 0},
    {"empty header", "", 0, 0},
    {"no header file", nullptr, 50, 0},
};

} // namespace

TEST_CASE(recognisesByHeaderAndPixelSize) {
    for (const auto& row : kRecognitionRows) {
        Row label(row.label);
        TempFolder dir;
        if (row.header != nullptr) dir.write("scene.hdr", std::string(row.header));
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
    const std::string header = dir.write("scene.hdr", std::string("NCOLS 10\nNROWS 5\n"));
    DiskHostFile file(dir.write("scene.bil", sequenceBytes(50)));
    {
        HANDLE other = ::CreateFileA(header.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        REQUIRE(other != INVALID_HANDLE_VALUE);
        CHECK_EQ(openImage(file).identified, 0);
        ::CloseHandle(other);
    }
    CHECK_EQ(openImage(file).identified, 2);
    CHECK(truncatesWhenUnheld(header));
}

namespace {

// A host whose operations fail with the class library's file exception.
class ThrowingHostFile : public HostFile {
public:
    explicit ThrowingHostFile(std::string pixelPath) : pathText(std::move(pixelPath)) {}
    const char* path() override {
        if (throwFromPath) throw CFileException(CFileException::accessDenied, 5);
        return pathText.c_str();
    }
    std::uint32_t length() override { throw CFileException(CFileException::generic, 1); }
    int open(int /*mode*/) override { throw CFileException(CFileException::fileNotFound, 2); }

    std::string pathText;
    bool throwFromPath = false;
};

template <typename Call>
int causeCaught(Call call) {
    try {
        call();
    } catch (const CFileException& e) {
        return e.m_cause;
    }
    return -1;
}

} // namespace

TEST_CASE(hostExceptionsCrossTheModuleBoundary) {
    TempFolder dir;
    dir.write("scene.hdr", std::string("NCOLS 10\nNROWS 5\n"));
    ThrowingHostFile file(dir.path() + "scene.bil");
    std::unique_ptr<FileAnalyzer> analyzer(LoadedDll::instance().newAnalyzer());
    REQUIRE(analyzer != nullptr);
    // Thrown by the host inside the content check: caught there, in the DLL.
    CHECK_EQ(analyzer->identify(&file, nullptr), 0);
    // Thrown by the host where the module catches nothing: unwinds through
    // the DLL's frames back to the host.
    std::unique_ptr<FileReader> reader(analyzer->createReader(&file));
    REQUIRE(reader != nullptr);
    CHECK_EQ(causeCaught([&] { reader->open(0); }), int(CFileException::fileNotFound));
    file.throwFromPath = true;
    CHECK_EQ(causeCaught([&] { analyzer->identify(&file, nullptr); }), int(CFileException::accessDenied));
}
