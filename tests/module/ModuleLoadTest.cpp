// The built module, loaded as a host loads it, recognises and reads images.
#include <gtest/gtest.h>

#include <geospot/HostCodes.h>
#include <geospot/ImageTags.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LoadedModule.h"
#include "RecordingHostFile.h"
#include "TempDir.h"

using testing_support::LoadedModule;
using testing_support::RecordingHostFile;
using testing_support::TempDir;

// The selector picks which text comes back. The third check compares two addresses, not two texts,
// so asking twice must yield the same pointer. A selector outside the known ones, here 2 and -1,
// gives null.
TEST(ModuleLoad, IdentifiesItselfThroughResolvedExports) {
    LoadedModule module;
    EXPECT_STREQ(module.identify(host_codes::selectService), host_codes::kServiceName);
    EXPECT_STREQ(module.identify(host_codes::selectRole), host_codes::kRoleName);
    EXPECT_EQ(module.identify(host_codes::selectService), module.identify(host_codes::selectService));
    EXPECT_EQ(module.identify(2), nullptr);
    EXPECT_EQ(module.identify(-1), nullptr);

    std::unique_ptr<FileAnalyzer> analyzer(module.newAnalyzer());
    ASSERT_NE(analyzer, nullptr);
    EXPECT_STREQ(analyzer->formatName(), "GeoSPOT");
    EXPECT_STREQ(analyzer->extensionList()[0], "bil");
    // The extension list ends with a null pointer, so a host can walk it without a count.
    EXPECT_EQ(analyzer->extensionList()[1], nullptr);
}

TEST(ModuleLoad, RecognisesAndReadsAThreeBandImageByContent) {
    LoadedModule module;
    TempDir dir;
    // Two columns, two rows, bands stored blue, green, red.
    dir.write("scene.hdr", "NCOLS 2\nNROWS 2\nNBANDS 3\nBAND_RGB 321\n");
    // A row is 3 bands of 2 bytes, so these 12 bytes are two rows. BAND_RGB 321 sends the first
    // stored band to the third buffer, and interleaving turns "bB", "gG", "rR" into "rgbRGB".
    std::vector<std::uint8_t> pixels = {'b', 'B', 'g', 'G', 'r', 'R', 'x', 'X', 'y', 'Y', 'z', 'Z'};
    RecordingHostFile file(dir.write("scene.bil", pixels));
    file.setContent(pixels);

    std::unique_ptr<FileAnalyzer> analyzer(module.newAnalyzer());
    ASSERT_EQ(analyzer->identify(&file, nullptr), host_codes::recognised);
    std::unique_ptr<FileReader> reader(analyzer->createReader(&file));
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->open(0), host_codes::succeeded);
    std::int32_t width = 0;
    ASSERT_EQ(reader->getTag(image_tags::imageWidth, &width), host_codes::succeeded);
    EXPECT_EQ(width, 2);
    char row[6];
    ASSERT_EQ(reader->readRow(0, row), host_codes::succeeded);
    EXPECT_EQ(std::string(row, 6), "rgbRGB");
    ASSERT_EQ(reader->readRow(1, row), host_codes::succeeded);
    EXPECT_EQ(std::string(row, 6), "zyxZYX");
    // readRow does not compare the row number with NROWS. Row 2 fails because the 12 bytes are
    // used up and the first band read comes back short.
    EXPECT_EQ(reader->readRow(2, row), host_codes::failed);
}
