// The palette of a single-band image: which file is read, how its lines are
// scanned, and when the grey ramp stands instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "ReaderFixture.h"
#include "host/Exceptions.h"
#include "platform/PathParts.h"

namespace reader_test {
namespace {

// Data line i of the test palettes: components (i, 2i + 1, 255 - i), mod 256.
int c0Of(int i) { return i & 255; }
int c1Of(int i) { return (2 * i + 1) & 255; }
int c2Of(int i) { return (255 - i) & 255; }

// The index written first is apart from the line number that sets the components, so a test can
// give a line a wrong index. dataLine(3, 3) is "3 3 7 252".
std::string dataLine(int index, int i) {
    return std::to_string(index) + " " + std::to_string(c0Of(i)) + " " + std::to_string(c1Of(i)) + " " +
           std::to_string(c2Of(i));
}

// Data lines first..last-1, each ending with a line feed except, when
// asked, the last.
std::string dataLines(int first, int last, bool finalLineFeed = true) {
    std::string text;
    for (int i = first; i < last; ++i) {
        text += dataLine(i, i);
        // dataLines(0, 2, false) is "0 0 1 255\n1 1 3 254".
        if (i + 1 < last || finalLineFeed) text += '\n';
    }
    return text;
}

bool entryFromLine(const PaletteEntry* palette, int entry, int line) {
    return sameEntry(palette[entry], c0Of(line), c1Of(line), c2Of(line));
}

bool entriesFromLines(const PaletteEntry* palette, int first, int last) {
    for (int i = first; i < last; ++i) {
        if (!entryFromLine(palette, i, i)) return false;
    }
    return true;
}

// A single-band reader whose pixel file scene.bil lies in the image's folder.
struct PaletteImage : Image {
    PaletteImage() : Image("NCOLS 2\nNROWS 1\n", {0, 0}) {
        HeaderRecord record{};
        fillMarker(record.palette);
        reader = withRecord(record);
    }
    const PaletteEntry* palette() const { return reader->currentRecord().palette; }
    // Destroyed before the base class, which holds the HostFile that the reader was given a
    // pointer to.
    std::unique_ptr<GeoSpotReader> reader;
};

struct TextCase {
    const char* name;
    std::string text;
    std::function<bool(const PaletteEntry*)> expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class PaletteText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PaletteText, FillsThePaletteAsScanned) {
    PaletteImage image;
    image.dir.write("scene.clr", GetParam().text);
    // Rows that end in the grey ramp return true as well, so the result alone does not tell
    // whether the file was used.
    ASSERT_TRUE(image.reader->loadPalette());
    EXPECT_TRUE(GetParam().expected(image.palette()));
}

bool all256FromLines(const PaletteEntry* p) { return entriesFromLines(p, 0, 256); }

// Each data line is scanned from its own start, but the scan may run past its end. For "0 10 20\n1
// 30 40 50" entry 0 becomes (10, 20, 1), taking the 1 from the next line's index, and entry 1
// still becomes (30, 40, 50). A scan that stops before the first component repeats the previous
// entry. Components are masked, so 300 is kept as 44 and -1 as 255. Fewer than 256 data lines give
// the grey ramp, and lines past 256 are ignored.
INSTANTIATE_TEST_SUITE_P(
    Lines, PaletteText,
    ::testing::Values(
        TextCase{"Lines256", dataLines(0, 256), all256FromLines},
        TextCase{"Lines256WithoutFinalLineFeed", dataLines(0, 256, false), all256FromLines},
        TextCase{"Lines255", dataLines(0, 255), isGreyRamp},
        TextCase{"Lines255WithoutFinalLineFeed", dataLines(0, 255, false), isGreyRamp},
        // The empty line is the 256th data line; its scan reaches nothing.
        TextCase{"Lines255AndAnEmptyLine", dataLines(0, 255) + "\n",
                 [](const PaletteEntry* p) { return entriesFromLines(p, 0, 255) && entryFromLine(p, 255, 254); }},
        TextCase{"Lines300UseTheFirst256", dataLines(0, 300), all256FromLines},
        TextCase{"CrLfLineEnds",
                 [] {
                     std::string text;
                     for (int i = 0; i < 256; ++i) text += dataLine(i, i) + "\r\n";
                     return text;
                 }(),
                 all256FromLines},
        TextCase{"LeadingComments", "! palette\n!second comment\n" + dataLines(0, 256), all256FromLines},
        TextCase{"OnlyComments", "! one\n! two\n", isGreyRamp},
        TextCase{"OnlyCommentsWithoutFinalLineFeed", "! one\n! two", isGreyRamp},
        TextCase{"EmptyRemainderIsNoLine", "! one\n" + dataLines(0, 255) + "\n\n",
                 [](const PaletteEntry* p) { return entriesFromLines(p, 0, 255) && entryFromLine(p, 255, 254); }},
        // The text ends at its first NUL, leaving 100 data lines.
        TextCase{"TextEndsAtItsFirstNul", dataLines(0, 100) + std::string(1, '\0') + dataLines(100, 256), isGreyRamp},
        TextCase{"IndexColumnIsIgnored",
                 [] {
                     std::string text = "! indices run down\n";
                     // The first line reads "255 0 1 255" and must fill entry 0: the position in
                     // the file, not the index, picks the entry.
                     for (int i = 0; i < 256; ++i) text += dataLine(255 - i, i) + "\n";
                     return text;
                 }(),
                 all256FromLines},
        TextCase{"ComponentsKeepTheirLowEightBits", "0 300 -1 256\n" + dataLines(1, 256),
                 [](const PaletteEntry* p) { return sameEntry(p[0], 44, 255, 0) && entriesFromLines(p, 1, 256); }},
        // A line of three numbers takes the fourth from the line after it.
        TextCase{"MissingNumbersComeFromTheNextLine", "0 10 20\n1 30 40 50\n" + dataLines(2, 256),
                 [](const PaletteEntry* p) {
                     return sameEntry(p[0], 10, 20, 1) && sameEntry(p[1], 30, 40, 50) && entriesFromLines(p, 2, 256);
                 }},
        // After the first data line a "!" line is data whose scan stops at once.
        TextCase{"CommentAfterDataRepeatsThePreviousEntry", "0 1 2 3\n! note\n" + dataLines(2, 256),
                 [](const PaletteEntry* p) {
                     return sameEntry(p[0], 1, 2, 3) && sameEntry(p[1], 1, 2, 3) && entriesFromLines(p, 2, 256);
                 }},
        TextCase{"EmptyLineTakesTheNumbersOfTheLineAfterIt", "0 1 2 3\n\n2 7 8 9\n" + dataLines(3, 256),
                 [](const PaletteEntry* p) {
                     // Entry 1 scans from the empty line across its line feed into "2 7 8 9", and
                     // entry 2 then scans that same line again.
                     return sameEntry(p[0], 1, 2, 3) && sameEntry(p[1], 7, 8, 9) && sameEntry(p[2], 7, 8, 9) &&
                            entriesFromLines(p, 3, 256);
                 }},
        // A word stops the scan: the entry repeats the previous components.
        TextCase{"TextThatIsNoNumberStopsTheScan", "0 1 2 3\n1 red 5 6\n" + dataLines(2, 256),
                 [](const PaletteEntry* p) { return sameEntry(p[1], 1, 2, 3) && entriesFromLines(p, 2, 256); }}),
    [](const ::testing::TestParamInfo<TextCase>& tested) { return std::string(tested.param.name); });

std::string palWith(int shift) {
    std::string text;
    // A shift of 1 makes entry 0 (1, 3, 254) instead of (0, 1, 255), so the palette tells which of
    // two files was read.
    for (int i = 0; i < 256; ++i) text += dataLine(i, i + shift) + "\n";
    return text;
}

TEST(PaletteFiles, ClrIsReadBeforePal) {
    PaletteImage image;
    image.dir.write("scene.clr", dataLines(0, 256));
    image.dir.write("scene.pal", palWith(1));
    // Calls before the mark are left out of calls(), so the list below holds only what loadPalette
    // asks of the HostFile.
    image.mark();
    ASSERT_TRUE(image.reader->loadPalette());
    EXPECT_TRUE(entriesFromLines(image.palette(), 0, 256));
    // Each candidate name costs one "path" call: with the .clr opened, none is made for the .pal.
    EXPECT_EQ(image.calls(), std::vector<std::string>{"path"});
}

TEST(PaletteFiles, PalIsReadWhenThereIsNoClr) {
    PaletteImage image;
    image.dir.write("scene.pal", dataLines(0, 256));
    image.mark();
    ASSERT_TRUE(image.reader->loadPalette());
    EXPECT_TRUE(entriesFromLines(image.palette(), 0, 256));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(image.calls(), (std::vector<std::string>{"path", "path"}));
}

TEST(PaletteFiles, NeitherFileGivesTheGreyRamp) {
    PaletteImage image;
    image.dir.write("other.clr", dataLines(0, 256));
    ASSERT_TRUE(image.reader->loadPalette());
    EXPECT_TRUE(isGreyRamp(image.palette()));
}

// A ".clr" that was opened settles the matter, even when it gives no palette.
TEST(PaletteFiles, AnOpenedClrThatGivesNoPaletteDoesNotLetPalIn) {
    const std::string exactlyOneMebibyte = [] {
        std::string text = dataLines(0, 256);
        // The blanks come after the 256 data lines that fill the palette, so only the size differs
        // from a good file; 1048576 bytes are accepted and one more is not.
        text.resize(1048576, ' ');
        return text;
    }();
    const struct {
        const char* name;
        std::string clr;
        bool clrStands;
    } cases[] = {
        {"exactly 1048576 bytes", exactlyOneMebibyte, true},
        {"1048577 bytes", exactlyOneMebibyte + " ", false},
        {"empty", "", false},
        {"255 data lines", dataLines(0, 255), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteImage image;
        image.dir.write("scene.clr", c.clr);
        image.dir.write("scene.pal", palWith(1));
        image.mark();
        ASSERT_TRUE(image.reader->loadPalette());
        EXPECT_EQ(c.clrStands ? entriesFromLines(image.palette(), 0, 256) : isGreyRamp(image.palette()), true);
        EXPECT_EQ(image.calls(), std::vector<std::string>{"path"});
    }
}

TEST(PaletteFiles, AClrThatIsNoRegularFileCountsAsMissing) {
    PaletteImage image;
    std::filesystem::create_directory(image.dir.file("scene.clr"));
    ASSERT_TRUE(image.reader->loadPalette());
    EXPECT_TRUE(isGreyRamp(image.palette()));

    // The same reader loads again: the folder named scene.clr is passed over and the .pal replaces
    // the grey ramp of the first load.
    image.dir.write("scene.pal", dataLines(0, 256));
    ASSERT_TRUE(image.reader->loadPalette());
    EXPECT_TRUE(entriesFromLines(image.palette(), 0, 256));
}

// Makes prefix/name with prefix padded by nested folders so that the path
// is exactly `length` characters long.
std::string pathOfLength(const std::string& root, std::size_t length, const std::string& name) {
    std::string prefix = root;
    // Length left for one last folder name, with its slash and the slash before the file name
    // taken off. It is unsigned, so root and name must leave room. The loop spends 201 characters
    // a turn and stops at 255 or less, so once it has run at least 55 remain: from 300 one turn
    // leaves 99.
    const auto rest = [&] { return length - prefix.size() - 1 - name.size() - 1; };
    while (rest() > 255) prefix += "/" + std::string(200, 'd');
    prefix += "/" + std::string(rest(), 'e');
    std::filesystem::create_directories(prefix);
    return prefix + "/" + name;
}

TEST(PaletteFiles, ANameThatFillsThePathRoomIsTriedOneThatExceedsItIsNot) {
    const std::size_t room = platform::kPathRoom;
    const std::string base(100, 'p');
    {
        PaletteImage image;
        const std::string clr = pathOfLength(image.dir.path(), room, base + ".clr");
        ASSERT_EQ(clr.size(), room);
        std::ofstream(clr) << dataLines(0, 256);
        // No pixel file is created here; only the path changes from which the palette name is
        // made, and ".bil" is as long as ".clr".
        image.file.pathText = clr.substr(0, clr.size() - 4) + ".bil";
        ASSERT_TRUE(image.reader->loadPalette());
        EXPECT_TRUE(entriesFromLines(image.palette(), 0, 256));
    }
    {
        // One character more: the name is not cut to fit, and nothing is tried.
        PaletteImage image;
        const std::string clr = pathOfLength(image.dir.path(), room + 1, base + ".clr");
        ASSERT_EQ(clr.size(), room + 1);
        const std::string cut = clr.substr(0, room);
        // The cut name ends in ".cl" and holds a full palette, so a loader that shortened the name
        // to fit would show it instead of the grey ramp.
        std::ofstream(cut) << dataLines(0, 256);
        std::ofstream(cut.substr(0, room - 3) + "pal") << dataLines(0, 256);
        image.file.pathText = clr.substr(0, clr.size() - 4) + ".bil";
        ASSERT_TRUE(image.reader->loadPalette());
        EXPECT_TRUE(isGreyRamp(image.palette()));
    }
}

TEST(PaletteFiles, MemoryExhaustionFailsTheLoadOtherExceptionsPassOut) {
    {
        PaletteImage image;
        image.file.failAt("path", 1, [] { throw CMemoryException(); });
        EXPECT_FALSE(image.reader->loadPalette());
    }
    {
        PaletteImage image;
        // Neither palette file exists, so the load goes on to a second path request, the one for
        // the .pal name.
        image.file.failAt("path", 2, [] { throw CMemoryException(); });
        EXPECT_FALSE(image.reader->loadPalette());
    }
    {
        PaletteImage image;
        image.file.failAt("path", 1, [] { throw CFileException(); });
        EXPECT_THROW(image.reader->loadPalette(), CFileException);
    }
    {
        PaletteImage image;
        image.file.failAt("path", 2, [] { throw std::runtime_error("host"); });
        EXPECT_THROW(image.reader->loadPalette(), std::runtime_error);
    }
}

TEST(PaletteFiles, OpenLoadsThePaletteOfASingleBandImage) {
    Image image("NCOLS 2\nNROWS 1\n", {0, 0});
    image.dir.write("scene.clr", dataLines(0, 256));
    // Nothing here calls loadPalette: opened() runs the content check, creates the reader and
    // opens it, so the entries show that this path loads the palette.
    auto reader = image.opened();
    EXPECT_TRUE(entriesFromLines(reader->currentRecord().palette, 0, 256));
}

} // namespace
} // namespace reader_test
