// Header and palette files that change between recognition and open: they
// vanish, shrink, grow past 1 MiB, lose read permission or become a folder.
// The open answers as the file then stands; nothing stays open or mapped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <geospot/HostCodes.h>
#include <geospot/ImageTags.h>

#include "LoadedModule.h"
#include "ProcessResources.h"
#include "RecordingHostFile.h"
#include "TempDir.h"

using host_codes::failed;
using host_codes::succeeded;
using robustness::ProcessResources;
using testing_support::LoadedModule;
using testing_support::RecordingHostFile;
using testing_support::TempDir;

namespace {

// Selects the file that changes: header stands for "scene.hdr", both palette values for
// "scene.clr". paletteWithPal also puts an untouched "scene.pal" beside it.
enum class Target { header, palette, paletteWithPal };
enum class Change { vanish, shrinkToFirstLine, shrinkToEmpty, growPastLimit, loseReadPermission, becomeFolder };

struct RaceCase {
    const char* name;
    Target target;
    Change change;
    int openResult;
    // Which colour map the open ends with: 'g' grey ramp, 'c' the ".clr"
    // file's, 'p' the ".pal" file's; '-' not looked at.
    char palette;
};

const RaceCase kCases[] = {
    {"headerVanishes", Target::header, Change::vanish, failed, '-'},
    {"headerShrinksToItsFirstLine", Target::header, Change::shrinkToFirstLine, succeeded, 'c'},
    {"headerShrinksToNothing", Target::header, Change::shrinkToEmpty, failed, '-'},
    {"headerGrowsPastOneMebibyte", Target::header, Change::growPastLimit, failed, '-'},
    {"headerLosesReadPermission", Target::header, Change::loseReadPermission, failed, '-'},
    {"headerBecomesAFolder", Target::header, Change::becomeFolder, failed, '-'},
    {"paletteVanishes", Target::palette, Change::vanish, succeeded, 'g'},
    {"paletteShrinksToItsFirstLine", Target::palette, Change::shrinkToFirstLine, succeeded, 'g'},
    {"paletteShrinksToNothing", Target::palette, Change::shrinkToEmpty, succeeded, 'g'},
    {"paletteGrowsPastOneMebibyte", Target::palette, Change::growPastLimit, succeeded, 'g'},
    {"paletteLosesReadPermission", Target::palette, Change::loseReadPermission, succeeded, 'g'},
    {"paletteBecomesAFolder", Target::palette, Change::becomeFolder, succeeded, 'g'},
    // With a ".pal" beside it: a ".clr" that cannot be opened gives way to
    // it; one that opens but is unusable does not.
    {"clrVanishesBesidePal", Target::paletteWithPal, Change::vanish, succeeded, 'p'},
    {"clrBecomesAFolderBesidePal", Target::paletteWithPal, Change::becomeFolder, succeeded, 'p'},
    {"clrLosesReadPermissionBesidePal", Target::paletteWithPal, Change::loseReadPermission, succeeded, 'p'},
    {"clrGrowsPastOneMebibyteBesidePal", Target::paletteWithPal, Change::growPastLimit, succeeded, 'g'},
    {"clrShrinksToNothingBesidePal", Target::paletteWithPal, Change::shrinkToEmpty, succeeded, 'g'},
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of RaceCase.
void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

// Entry i gets red (first + i) % 256 and no green or blue: with first 10, entry 0 is 10 and entry
// 250 wraps to 4. Different values of first let the test tell which file a colour map came from.
std::string paletteText(int first) {
    std::string text = "! colours\n";
    for (int i = 0; i < 256; ++i) {
        text += std::to_string(i) + " " + std::to_string((first + i) % 256) + " 0 0\n";
    }
    return text;
}

void apply(Change change, const std::string& path) {
    namespace fs = std::filesystem;
    switch (change) {
    case Change::vanish: fs::remove(path); break;
    case Change::shrinkToFirstLine: {
        // The inner block closes the stream before the file is resized.
        std::string text;
        {
            std::ifstream in(path);
            std::getline(in, text);
        }
        // The extra byte keeps the newline that getline dropped: "NCOLS 4" has 7 characters, so 8
        // bytes remain.
        fs::resize_file(path, text.size() + 1);
        break;
    }
    case Change::shrinkToEmpty: fs::resize_file(path, 0); break;
    // One byte more than 1 MiB (1048576), the smallest size past the limit. resize_file fills the
    // added part with zero bytes, so the original text still stands at the front.
    case Change::growPastLimit: fs::resize_file(path, 1048577); break;
    case Change::loseReadPermission: ::chmod(path.c_str(), 0); break;
    case Change::becomeFolder:
        // The file has to go first, since a directory cannot be created under a name that a
        // regular file holds.
        fs::remove(path);
        fs::create_directory(path);
        break;
    }
}

class FileRace : public ::testing::TestWithParam<RaceCase> {
protected:
    LoadedModule module;
    TempDir dir;
};

TEST_P(FileRace, BetweenRecognitionAndOpen) {
    const RaceCase& c = GetParam();
    if (c.change == Change::loseReadPermission && ::geteuid() == 0) {
        GTEST_SKIP() << "running as root: permission bits do not keep root from reading, "
                        "so the loss cannot be staged (the folder cases cover an unopenable file)";
    }
    const std::string header = dir.write("scene.hdr", "NCOLS 4\nNROWS 2\nXDIM 2\nYDIM 2\nMAPUNITS inches\n");
    const std::string clr = dir.write("scene.clr", paletteText(10));
    // Written only for these cases, so that in the plain palette cases the grey ramp is the only
    // thing left to fall back on.
    if (c.target == Target::paletteWithPal) dir.write("scene.pal", paletteText(50));
    const std::vector<std::uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    RecordingHostFile file(dir.write("scene.bil", pixels));
    file.setContent(pixels);

    // Taken once the module is loaded and the files are written, so that only what the analyzer
    // and reader acquire can show up as a difference.
    const ProcessResources before = ProcessResources::take();
    {
        std::unique_ptr<FileAnalyzer> analyzer(module.newAnalyzer());
        ASSERT_EQ(analyzer->identify(&file, nullptr), host_codes::recognised);
        std::unique_ptr<FileReader> reader(analyzer->createReader(&file));

        // Recognition has succeeded and the reader exists, but open has not run: this is the
        // window under test.
        apply(c.change, c.target == Target::header ? header : clr);

        EXPECT_EQ(reader->open(0), c.openResult);
        if (c.openResult == succeeded) {
            const std::uint8_t* map = nullptr;
            ASSERT_EQ(reader->getTag(image_tags::colorMap, &map), host_codes::succeeded);
            // Matches the first values passed to paletteText above: 10 for the ".clr" file, 50 for
            // the ".pal" file. It is unused for the grey ramp.
            const int first = c.palette == 'c' ? 10 : c.palette == 'p' ? 50 : 0;
            // Both ends and one entry between. Entry 255 also checks the wrap: 9 for the ".clr"
            // file, 49 for the ".pal" file and 255 for the grey ramp, where entry i is simply i.
            for (int i : {0, 7, 255}) {
                const int expected = c.palette == 'g' ? i : (first + i) % 256;
                EXPECT_EQ(map[4 * i], expected) << "entry " << i;
                // Entries are four bytes apart, and the fourth byte is expected to be 255
                // whichever source the map has.
                EXPECT_EQ(map[4 * i + 3], 255) << "entry " << i;
            }
            std::int32_t width = 0;
            ASSERT_EQ(reader->getTag(image_tags::imageWidth, &width), host_codes::succeeded);
            // Holds for the shortened header too, because its surviving first line is the one that
            // gives NCOLS.
            EXPECT_EQ(width, 4);
            std::uint8_t row[4];
            ASSERT_EQ(reader->readRow(0, row), host_codes::succeeded);
            // Row 0 is the pixels 1, 2, 3, 4, so its last byte shows that a full row arrived.
            EXPECT_EQ(row[3], 4);
        }
    }
    // Compared outside the inner block, after the reader and analyzer are destroyed; inside it,
    // resources they still rightly hold could count as differences.
    EXPECT_EQ(robustness::differences(before, ProcessResources::take()), "");
}

// The case names become part of the test names, so they must be unique and contain only characters
// gtest accepts there.
INSTANTIATE_TEST_SUITE_P(Changes, FileRace, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RaceCase>& param) { return std::string(param.param.name); });

} // namespace
