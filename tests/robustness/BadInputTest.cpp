// Malformed headers and palettes, and header paths that are not plain files
// or do not fit: each gives a clean 0 or a defined image, never a crash.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <geospot/HostCodes.h>
#include <geospot/ImageTags.h>
#include <geospot/Limits.h>

#include "LoadedModule.h"
#include "ProcessResources.h"
#include "RecordingHostFile.h"
#include "TempDir.h"

using host_codes::failed;
using host_codes::notRecognised;
using host_codes::recognised;
using host_codes::succeeded;
using robustness::ProcessResources;
using testing_support::LoadedModule;
using testing_support::RecordingHostFile;
using testing_support::TempDir;

namespace {

using namespace std::string_literals;  // texts with NUL bytes inside

// Runs a table of malformed and borderline inputs through the module's analyzer and reader, one
// test per table row. A row tells what stands in the header's place, how many pixel bytes the host
// file holds, and what identify and open must answer. The test prepares the files, identifies,
// opens where the row names an open result, and then checks the tags, the colour map and the rows
// against each other. Process resources are compared at the end, after the inner scope has
// destroyed the analyzer and reader.
enum class Shape { text, folder, fifo, pathAtLimit, pathPastLimit, nameTooLong };

// A row that keeps this value ends after identify: no reader is created for it.
constexpr int kNotOpened = -1;
constexpr int kAnyWidth = -1;

// The defaults let a row stop early, so a rejected input needs only the first five fields.
struct BadInput {
    const char* name;
    Shape shape;
    // A std::string rather than a character pointer, so that NUL bytes inside a header survive up
    // to the file.
    std::string header;
    std::uint32_t pixelBytes;
    int identifyResult;
    int openResult = kNotOpened;   // tried when identify recognised the file
    int width = kAnyWidth;         // ImageWidth after a successful open
    const char* palette = nullptr; // ".clr" text, if any
    int paletteEntry1 = 1;         // first component of entry 1 (1 is the grey ramp's)
};

// Expects a text no longer than size, since resize would cut a longer one. The 16-byte header
// padded to 1048576 gains 1048560 empty lines, which reach the limit without adding a keyword.
std::string paddedTo(std::string text, std::size_t size) {
    text.resize(size, '\n');
    return text;
}

// With count 2, line end "\n" and components "9 9 9" the result is "0 9 9 9\n1 9 9 9\n".
std::string paletteLines(int count, const std::string& lineEnd, const std::string& components) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::to_string(i) + " " + components + lineEnd;
    return text;
}

// Uses 9, which differs from the grey ramp's 1 in entry 1, so the test can tell whether the file's
// palette was taken. At 2450 bytes it is far below the size that paddedTo brings it to.
const std::string kPalette256 = paletteLines(256, "\n", "9 9 9");

// The pixel byte count is part of each trap. For 65536 by 65536 the image needs 2^32 bytes, which
// is 0 in 32 bits and would then match the empty file. In nulHidesTheBandCount the 8 bytes fit one
// band of 4 by 2, while a band count read from behind the NUL would call for 24.
const BadInput kCases[] = {
    // Sizes
    {"negativeColumns", Shape::text, "NCOLS -4\nNROWS 2\n", 0, notRecognised},
    {"negativeRows", Shape::text, "NCOLS 4\nNROWS -2\n", 0, notRecognised},
    {"negativeBits", Shape::text, "NCOLS 4\nNROWS 2\nNBITS -8\n", 8, notRecognised},
    {"negativeSkip", Shape::text, "NCOLS 4\nNROWS 2\nSKIPBYTES -8\n", 0, notRecognised},
    {"negativeBandRow", Shape::text, "NCOLS 4\nNROWS 2\nBANDROWBYTES -4\nTOTALROWBYTES 4\n", 8, notRecognised},
    {"zeroColumns", Shape::text, "NCOLS 0\nNROWS 3\n", 0, recognised, succeeded, 0},
    {"zeroRows", Shape::text, "NCOLS 4\nNROWS 0\n", 0, recognised, succeeded, 4},
    {"zeroBits", Shape::text, "NCOLS 4\nNROWS 2\nNBITS 0\n", 0, recognised, succeeded, 4},
    {"zeroBandsAsPalette", Shape::text, "NCOLS 4\nNROWS 2\nNBANDS 0\n", 0, recognised, succeeded, 4},
    {"enormousColumns", Shape::text, "NCOLS 2147483647\nNROWS 1\n", 4096, notRecognised},
    {"columnsBeyond32Bits", Shape::text, "NCOLS 99999999999999\nNROWS 1\n", 4096, notRecognised},
    {"fourGiBDoesNotWrapToEmpty", Shape::text, "NCOLS 65536\nNROWS 65536\n", 0, notRecognised},
    {"bandRowDefaultOverflows", Shape::text, "NCOLS 2147483647\nNROWS 0\nNBITS 16\n", 0, notRecognised},
    {"rowOfTwoGiBWithoutRows", Shape::text, "NCOLS 2147483647\nNROWS 0\n", 0, recognised, succeeded, 2147483647},
    {"threeBandRowsTooLongToHold", Shape::text, "NCOLS 2147483647\nNROWS 0\nNBANDS 3\nTOTALROWBYTES 0\n", 0, recognised, failed},
    {"threeBandsUnknownOrder", Shape::text, "NCOLS 2\nNROWS 1\nNBANDS 3\nBAND_RGB 2\n", 6, recognised, failed},
    // Values that do not convert
    {"columnsNotANumber", Shape::text, "NCOLS abc\nNROWS 5\n", 0, recognised, succeeded, 0},
    {"columnsNotANumberWithPixels", Shape::text, "NCOLS abc\nNROWS 5\n", 5, notRecognised},
    {"bitsNotANumberKeepsDefault", Shape::text, "NCOLS 4\nNROWS 2\nNBITS x\n", 8, recognised, succeeded, 4},
    {"resolutionNotANumber", Shape::text, "NCOLS 4\nNROWS 2\nXDIM -\nYDIM e\n", 8, recognised, succeeded, 4},
    {"nothingButKeywords", Shape::text, "NCOLS\nNROWS", 0, recognised, succeeded, 0},
    // NUL bytes and line ends
    {"keywordsOnlyAfterANul", Shape::text, "\0NCOLS 4\nNROWS 2\n"s, 8, notRecognised},
    {"nulHidesTheBandCount", Shape::text, "NCOLS 4\nNROWS 2\n\0NBANDS 3\n"s, 8, recognised, succeeded, 4},
    {"nulInsideAValue", Shape::text, "NCOLS 4\0 7\nNROWS 2\n"s, 8, notRecognised},
    {"carriageReturnLineEnds", Shape::text, "NCOLS 4\r\nNROWS 2\r\nNBANDS 3\r\n", 24, recognised, succeeded, 4},
    {"carriageReturnsOnly", Shape::text, "NCOLS 4\rNROWS 2\r", 8, recognised, succeeded, 4},
    {"binaryNoise", Shape::text, "\x01\xff\xfe\n\x7f\x80NCOLS\xff\n"s, 0, notRecognised},
    // The size limit of a header
    {"headerOfExactlyOneMebibyte", Shape::text, paddedTo("NCOLS 4\nNROWS 2\n", 1048576), 8, recognised, succeeded, 4},
    {"headerOneByteTooLong", Shape::text, paddedTo("NCOLS 4\nNROWS 2\n", 1048577), 8, notRecognised},
    {"emptyHeader", Shape::text, "", 0, notRecognised},
    // Headers that are not plain files, and paths that do not fit
    {"headerIsAFolder", Shape::folder, "", 0, notRecognised},
    {"headerIsAFifo", Shape::fifo, "", 0, notRecognised},
    {"pathAtThePlatformLimit", Shape::pathAtLimit, "NCOLS 4\nNROWS 2\n", 8, recognised, succeeded, 4},
    {"pathPastThePlatformLimit", Shape::pathPastLimit, "NCOLS 4\nNROWS 2\n", 8, notRecognised},
    {"fileNameTooLong", Shape::nameTooLong, "NCOLS 4\nNROWS 2\n", 8, notRecognised},
    // Palettes
    {"paletteOfNulBytes", Shape::text, "NCOLS 4\nNROWS 2\n", 8, recognised, succeeded, 4, "\0\0\0\0\0\0\0\0", 1},
    {"paletteWithCarriageReturns", Shape::text, "NCOLS 4\nNROWS 2\n", 8, recognised, succeeded, 4,
     "! made on another system\r\n", 1},  // completed below with 256 CR LF lines
    {"paletteValuesOutOfRange", Shape::text, "NCOLS 4\nNROWS 2\n", 8, recognised, succeeded, 4, "", 255},  // completed below
    {"paletteNotNumbers", Shape::text, "NCOLS 4\nNROWS 2\n", 8, recognised, succeeded, 4, "", 0},        // completed below: 256 lines whose components never convert
    {"paletteOneLineShort", Shape::text, "NCOLS 4\nNROWS 2\n", 8, recognised, succeeded, 4, "", 1},      // completed below
    {"paletteOneByteTooLong", Shape::text, "NCOLS 4\nNROWS 2\n", 8, recognised, succeeded, 4, "", 1},    // completed below
    {"paletteOfExactlyOneMebibyte", Shape::text, "NCOLS 4\nNROWS 2\n", 8, recognised, succeeded, 4, "", 9},  // completed below
};

// GoogleTest finds this through the type's namespace and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

// Palette texts too long or too regular to write inline.
std::string paletteFor(const BadInput& c) {
    // Cases are matched by name, so renaming one in the table means renaming it here too.
    // Otherwise the table's own palette text is used, and an empty one writes no palette file at
    // all.
    const std::string name = c.name;
    if (name == "paletteWithCarriageReturns") return c.palette + paletteLines(256, "\r\n", "1 2 3");
    // The first component lies far above a byte's range, and the table expects it to arrive as
    // 255.
    if (name == "paletteValuesOutOfRange") return paletteLines(256, "\n", "99999999999 -1 300");
    if (name == "paletteNotNumbers") return paletteLines(256, "\n", "red green blue");
    // With 255 lines the table expects entry 1 to hold the ramp's 1, not 9: an incomplete palette
    // must not be used even in part.
    if (name == "paletteOneLineShort") return paletteLines(255, "\n", "9 9 9");
    // One byte more than the next case. Here the table expects the grey ramp's 1, there the file's
    // 9, which pins the size limit from both sides.
    if (name == "paletteOneByteTooLong") return paddedTo(kPalette256, 1048577);
    if (name == "paletteOfExactlyOneMebibyte") return paddedTo(kPalette256, 1048576);
    // The table's field is a character pointer and would end at its first NUL, so the eight bytes
    // are built with an explicit length.
    if (name == "paletteOfNulBytes") return std::string(8, '\0');
    return c.palette != nullptr ? c.palette : "";
}

// A folder path of exactly `length` characters below root, made of names
// that each fit the file system.
std::string deepFolder(const std::string& root, std::size_t length) {
    // The root must be shorter than length; a root that is already as long or longer comes back
    // unchanged. Both callers therefore assert the size of the finished path.
    std::string path = root;
    while (path.size() < length) {
        // Cannot wrap below zero, since the loop runs only while the path is shorter than length.
        const std::size_t room = length - path.size() - 1;  // less the separator
        const std::size_t name = room > 200 ? 200 : room;
        // True only for a room of 201. A 200-character name would then leave one character, enough
        // for a separator but not for a name. Taking 100 instead leaves 101, which is a separator
        // and a last name of 100.
        if (room > 200 && room - 200 < 2) {
            path += "/" + std::string(100, 'd');  // leave room for a last name of at least one character
        } else {
            path += "/" + std::string(name, 'd');
        }
        // create_directory makes a single level, so each folder has to exist before the next name
        // is added.
        std::filesystem::create_directory(path);
    }
    return path;
}

class BadInputTable : public ::testing::TestWithParam<BadInput> {
protected:
    // A fixture member, so it outlives the analyzer and reader that the test makes from it.
    LoadedModule module;
    TempDir dir;
};

TEST_P(BadInputTable, GivesACleanZeroOrADefinedImage) {
    const BadInput& c = GetParam();
    std::string pixelPath = dir.file("scene.bil");
    switch (c.shape) {
    case Shape::text: dir.write("scene.hdr", c.header); break;
    case Shape::folder: std::filesystem::create_directory(dir.file("scene.hdr")); break;
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so code
    // that opens the header without checking its type would hang.
    case Shape::fifo: ASSERT_EQ(::mkfifo(dir.file("scene.hdr").c_str(), 0600), 0); break;
    case Shape::pathAtLimit: {
        // The header path takes the platform's whole path room.
        const std::string folder = deepFolder(dir.path(), host_limits::kLongestPath - 6);  // less "/a.hdr"
        // "/a.bil" and "/a.hdr" are equally long, so the pixel path fills the whole room as well.
        pixelPath = folder + "/a.bil";
        const std::string headerPath = folder + "/a.hdr";
        ASSERT_EQ(headerPath.size(), host_limits::kLongestPath);
        std::ofstream(headerPath) << c.header;
        break;
    }
    case Shape::pathPastLimit: {
        // One character more than the room: the header path is not tried.
        const std::string folder = deepFolder(dir.path(), host_limits::kLongestPath - 5);
        // The folder takes the limit less 5 and the name adds 6, which makes limit + 1. No header
        // is written for this shape, so the table's header text goes unused.
        pixelPath = folder + "/a.bil";
        ASSERT_EQ(pixelPath.size(), host_limits::kLongestPath + 1);
        break;
    }
    case Shape::nameTooLong:
        // The name has 304 characters, more than the 255 bytes that common file systems allow for
        // one name. No header is written here either.
        pixelPath = dir.file(std::string(300, 'n') + ".bil");
        break;
    }
    const std::string palette = paletteFor(c);
    if (!palette.empty()) dir.write("scene.clr", palette);

    RecordingHostFile file(pixelPath);
    // Pixels are handed over in memory and no pixel file is written. The fill value does not
    // matter, as only the results of readRow are checked and not the bytes.
    file.setContent(std::vector<std::uint8_t>(c.pixelBytes, 0x5a));

    // Taken after the files are prepared, so the comparison covers only what the analyzer and
    // reader do.
    const ProcessResources before = ProcessResources::take();
    {
        std::unique_ptr<FileAnalyzer> analyzer(module.newAnalyzer());
        EXPECT_EQ(analyzer->identify(&file, nullptr), c.identifyResult);
        if (c.identifyResult == recognised && c.openResult != kNotOpened) {
            std::unique_ptr<FileReader> reader(analyzer->createReader(&file));
            EXPECT_EQ(reader->open(0), c.openResult);
            if (c.openResult == succeeded) {
                // No table row expects -2, so a getTag that reports success without writing a
                // width is noticed.
                std::int32_t width = -2, height = -2;
                ASSERT_EQ(reader->getTag(image_tags::imageWidth, &width), host_codes::succeeded);
                ASSERT_EQ(reader->getTag(image_tags::imageLength, &height), host_codes::succeeded);
                if (c.width != kAnyWidth) {
                    EXPECT_EQ(width, c.width);
                }
                std::int32_t bands = 0;
                ASSERT_EQ(reader->getTag(image_tags::samplesPerPixel, &bands), host_codes::succeeded);
                if (bands != 3) {
                    const std::uint8_t* map = nullptr;
                    ASSERT_EQ(reader->getTag(image_tags::colorMap, &map), host_codes::succeeded);
                    // The map has four bytes per entry: entry 0 fills bytes 0 to 3, so byte 4 is
                    // the first component of entry 1 and byte 7 its last, which must be 255
                    // whatever the palette.
                    EXPECT_EQ(map[4], c.paletteEntry1);
                    EXPECT_EQ(map[7], 255);
                }
                // Every row the tags promise, and one beyond, into a buffer of that size.
                std::int32_t bits = 0;
                ASSERT_EQ(reader->getTag(image_tags::bitsPerSample, &bits), host_codes::succeeded);
                // Bits are rounded up to whole bytes: 4 columns of 8 bits give (32 + 7) / 8 = 4,
                // and 0 bits give 7 / 8 = 0. Three bands take one byte per band, so 4 columns give
                // 12.
                const std::size_t rowBytes =
                    bands == 3 ? 3u * static_cast<std::uint32_t>(width)
                               : (static_cast<std::size_t>(width) * static_cast<std::uint32_t>(bits) + 7) / 8;
                // Leaves out images such as the one 2147483647 columns wide, whose row buffer
                // alone would take 2 GiB.
                if (rowBytes <= 4096) {
                    // The extra byte keeps the vector from being empty when a row has no bytes, as
                    // data() may then be null.
                    std::vector<std::uint8_t> row(rowBytes + 1);
                    for (int r = 0; r <= height; ++r) {
                        const int delivered = reader->readRow(r, row.data());
                        if (bands == 1 || bands == 3) {
                            // A row of no bytes cannot come up short, even past the end.
                            EXPECT_EQ(delivered, r < height || rowBytes == 0 ? succeeded : failed) << "row " << r;
                        } else {
                            EXPECT_EQ(delivered, failed) << "no row layout for " << bands << " bands";
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(robustness::differences(before, ProcessResources::take()), "");
}

// Case names become part of the test names, so they must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Malformed, BadInputTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadInput>& param) { return std::string(param.param.name); });

} // namespace
