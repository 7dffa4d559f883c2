// The header path beside a pixel file, and the platform's path room.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>

#include "header/SiblingPath.h"
#include "platform/PathParts.h"

namespace {

using geospot::siblingPath;

struct PathCase {
    const char* name;
    const char* pixel;
    const char* extension;
    const char* expected;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// The extension begins at the last dot after the last slash. So "/img/.scene" is all extension and
// leaves an empty base, while the dots of "/img.d/v1.2/scene" belong to folders and the name just
// gains ".hdr". A new extension given without its dot, as "pal", gets one.
const PathCase kPathCases[] = {
    {"extensionReplaced", "/img/scene.bil", ".hdr", "/img/scene.hdr"},
    {"noExtensionGetsOne", "/img/scene", ".hdr", "/img/scene.hdr"},
    {"onlyLastDotCounts", "/img/a.b.bil", ".hdr", "/img/a.b.hdr"},
    {"trailingDot", "/img/scene.", ".hdr", "/img/scene.hdr"},
    {"dotFileIsAllExtension", "/img/.scene", ".hdr", "/img/.hdr"},
    {"dotsInDirectoryAreNotAnExtension", "/img.d/v1.2/scene", ".hdr", "/img.d/v1.2/scene.hdr"},
    {"directoryOnly", "/img/", ".hdr", "/img/.hdr"},
    {"relativeWithoutDirectory", "scene.bil", ".hdr", "scene.hdr"},
    {"emptyPath", "", ".hdr", ".hdr"},
    {"paletteExtension", "/img/scene.bil", ".clr", "/img/scene.clr"},
    {"extensionWithoutDotGetsOne", "/img/scene.bil", "pal", "/img/scene.pal"},
    {"spacesKept", "/my img/a scene.bil", ".hdr", "/my img/a scene.hdr"},
};

class SiblingPath : public testing::TestWithParam<PathCase> {};

TEST_P(SiblingPath, JoinsBaseWithNewExtension) {
    const PathCase& c = GetParam();
    // Starts with text, so a join that appended to it would be seen.
    CString out("before");
    ASSERT_TRUE(siblingPath(c.pixel, c.extension, out));
    EXPECT_STREQ(out.c_str(), c.expected);
    EXPECT_EQ(out.GetLength(), std::string(c.expected).size());
}

INSTANTIATE_TEST_SUITE_P(Paths, SiblingPath, testing::ValuesIn(kPathCases),
                         [](const testing::TestParamInfo<PathCase>& param) { return std::string(param.param.name); });

// A pixel path whose header path is `joinedLength` characters long.
std::string pixelPathJoiningTo(std::size_t joinedLength) {
    const std::string directory = "/deep/";
    // ".bil" and ".hdr" are both 4 long, so the pixel path is as long as the joined one: for 1000,
    // 6 of directory, 990 of name and 4 of extension. joinedLength must be at least 10, or the
    // unsigned subtraction wraps.
    return directory + std::string(joinedLength - directory.size() - 4, 'n') + ".bil";
}

TEST(SiblingPathRoom, JoinedPathExactlyAtThePlatformRoomFits) {
    const std::string pixel = pixelPathJoiningTo(platform::kPathRoom);
    CString out;
    ASSERT_TRUE(siblingPath(pixel.c_str(), ".hdr", out));
    // The room counts characters without the closing NUL.
    EXPECT_EQ(out.GetLength(), platform::kPathRoom);
    EXPECT_EQ(std::string(out.c_str()), pixel.substr(0, pixel.size() - 4) + ".hdr");
}

TEST(SiblingPathRoom, OneCharacterPastTheRoomIsRefusedAndOutKept) {
    const std::string pixel = pixelPathJoiningTo(platform::kPathRoom + 1);
    CString out("kept");
    EXPECT_FALSE(siblingPath(pixel.c_str(), ".hdr", out));
    EXPECT_STREQ(out.c_str(), "kept");
}

TEST(SiblingPathRoom, ExtensionThatMakesThePathTooLongIsRefused) {
    // The base name fits with ".hdr", not with a longer extension.
    const std::string pixel = pixelPathJoiningTo(platform::kPathRoom);
    CString out("kept");
    // ".header" is 3 longer than ".hdr", so the join exceeds the room by 3.
    EXPECT_FALSE(siblingPath(pixel.c_str(), ".header", out));
    EXPECT_STREQ(out.c_str(), "kept");
}

TEST(SiblingPathRoom, PartsLongerThanTheRoomAreRefused) {
    CString out("kept");
    // First the directory alone, then the name alone exceeds the room; out is checked once after
    // both, so neither refusal may touch it.
    const std::string longDirectory = "/" + std::string(3 * platform::kPathRoom, 'd') + "/scene.bil";
    EXPECT_FALSE(siblingPath(longDirectory.c_str(), ".hdr", out));
    const std::string longName = "/img/" + std::string(3 * platform::kPathRoom, 'n') + ".bil";
    EXPECT_FALSE(siblingPath(longName.c_str(), ".hdr", out));
    EXPECT_STREQ(out.c_str(), "kept");
}

TEST(SiblingPathRoom, RoomFollowsThePlatform) {
#if defined(_WIN32)
    EXPECT_EQ(platform::kPathRoom, 260u);
#else
    // Long paths work here: the room is the system's own limit, well past 260.
    EXPECT_GT(platform::kPathRoom, 260u);
    // Longer than 260, so a limit of 260 built into the join would fail here.
    const std::string pixel = pixelPathJoiningTo(1000);
    CString out;
    EXPECT_TRUE(siblingPath(pixel.c_str(), ".hdr", out));
#endif
}

TEST(SiblingPath, NullPathIsRefused) {
    CString out("kept");
    // A null path is refused, while the empty path "" joins to ".hdr".
    EXPECT_FALSE(siblingPath(nullptr, ".hdr", out));
    EXPECT_STREQ(out.c_str(), "kept");
}

TEST(MakePath, NothingWrittenBeyondTheRoom) {
    // Room for 8 characters and a NUL; the guard bytes after it stay.
    char out[16];
    std::fill(std::begin(out), std::end(out), '#');
    const platform::PathPart none{"", 0};
    const platform::PathPart dir{"/ab/", 4};
    const platform::PathPart name{"cdef", 4};
    // The join "/ab/cdef.hdr" needs 12 characters. Unlike siblingPath, a refused makePath does
    // change its output: it leaves an empty string.
    EXPECT_FALSE(platform::makePath(out, 8, none, dir, name, ".hdr"));
    EXPECT_EQ(out[0], '\0');
    // Room 8 allows bytes 0 to 8 with the NUL, so bytes 9 to 15 must still be '#'.
    EXPECT_EQ(std::string(out + 9, out + 16), std::string(7, '#'));
    // At exactly 12 the text and its NUL fill bytes 0 to 12, so the guard begins at 13.
    EXPECT_TRUE(platform::makePath(out, 12, none, dir, name, ".hdr"));
    EXPECT_STREQ(out, "/ab/cdef.hdr");
    EXPECT_EQ(std::string(out + 13, out + 16), std::string(3, '#'));
}

} // namespace
