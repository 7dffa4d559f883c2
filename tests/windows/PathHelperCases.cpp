// The module's path helpers, linked into this program with the DLL's flags:
// drive letters, both slash kinds and the rooms of each part, as the
// runtime's _splitpath and _makepath give them.
#include <cstring>

#include "platform/PathParts.h"
#include "support/Check.h"
#include "support/Text.h"

using namespace wintest;

namespace {

// Copies by the stored length, so a part needs no terminator of its own.
Text text(const platform::PathPart& part) { return Text(part.text, part.length); }

} // namespace

// The rows fix where each cut falls: the drive keeps its colon, the directory its last slash and
// the extension its dot. Only the last dot after the last slash starts an extension, so "a.b.bil"
// gives "a.b" and ".bil", while the dot in "dir.x" stays in the directory. A share path has no
// drive, and ".bil" alone is an extension with an empty base name.
TEST_CASE(splitsPathsWithTheRuntimesRules) {
    const struct {
        Text path;
        const char* drive;
        const char* directory;
        const char* baseName;
        const char* extension;
    } rows[] = {
        {"C:\\data\\scene.bil", "C:", "\\data\\", "scene", ".bil"},
        {"C:/data/scene.bil", "C:", "/data/", "scene", ".bil"},
        {"C:\\data/sub\\scene.bil", "C:", "\\data/sub\\", "scene", ".bil"},
        {"scene", "", "", "scene", ""},
        {"a.b.bil", "", "", "a.b", ".bil"},
        {"C:\\dir.x\\scene", "C:", "\\dir.x\\", "scene", ""},
        {"C:scene.bil", "C:", "", "scene", ".bil"},
        {"\\\\server\\share\\x.bil", "", "\\\\server\\share\\", "x", ".bil"},
        {"C:\\data\\.bil", "C:", "\\data\\", "", ".bil"},
        {"C:\\data\\", "C:", "\\data\\", "", ""},
    };
    for (const auto& row : rows) {
        Row label(row.path);
        platform::SplitPath parts;
        // Stops the case on a refusal, because the parts are only worth reading after a successful
        // split.
        REQUIRE(platform::splitPath(row.path.c_str(), parts));
        CHECK_EQ(text(parts.drive), Text(row.drive));
        CHECK_EQ(text(parts.directory), Text(row.directory));
        CHECK_EQ(text(parts.baseName), Text(row.baseName));
        CHECK_EQ(text(parts.extension), Text(row.extension));
    }
}

// Directory, base name and extension each hold up to 255 characters, separators included: 254
// letters and a backslash fill the directory, and a dot and 254 letters the extension. One more
// character in a single part refuses the whole path, even when the others have room to spare.
TEST_CASE(splitRefusesPartsBeyondTheirRoomsInsteadOfCuttingThem) {
    const struct {
        const char* label;
        Text path;
        bool fits;
    } rows[] = {
        {"directory of 255", Text(254, 'd') + "\\x.bil", true},
        {"directory of 256", Text(255, 'd') + "\\x.bil", false},
        {"base name of 255", "C:\\" + Text(255, 'n') + ".bil", true},
        {"base name of 256", "C:\\" + Text(256, 'n') + ".bil", false},
        {"extension of 255", "x." + Text(254, 'e'), true},
        {"extension of 256", "x." + Text(255, 'e'), false},
        {"every part at its room", "C:" + Text(254, 'd') + "\\" + Text(255, 'n') + "." + Text(254, 'e'), true},
        {"longer than all rooms", "C:" + Text(2000, 'd') + "\\x.bil", false},
    };
    for (const auto& row : rows) {
        Row label(row.label);
        platform::SplitPath parts;
        CHECK_EQ(platform::splitPath(row.path.c_str(), parts), row.fits);
        if (row.fits) {
            // Joined again, the four parts must give back the input, so no character was lost,
            // doubled or altered. The fullest row has 2 + 255 + 255 + 255 = 767.
            CHECK_EQ(text(parts.drive) + text(parts.directory) + text(parts.baseName) + text(parts.extension), row.path);
        }
    }
}

TEST_CASE(joinWritesNothingBeyondItsRoom) {
    // The room counts characters without the terminator. "C:\data\" takes 8, "scene678" 8 and
    // ".hdr" 4, which is exactly 20; "scene6789" makes 21 and is refused.
    constexpr std::size_t kRoom = 20;
    const Text directory = "\\data\\";
    const struct {
        const char* label;
        Text baseName;
        const char* extension;
        const char* expected;  // nullptr: refused
    } rows[] = {
        {"short", "scene", ".hdr", "C:\\data\\scene.hdr"},
        {"extension without its dot", "scene", "hdr", "C:\\data\\scene.hdr"},
        {"exactly the room", "scene678", ".hdr", "C:\\data\\scene678.hdr"},
        {"one beyond the room", "scene6789", ".hdr", nullptr},
        {"far beyond the room", Text(200, 'n'), ".hdr", nullptr},
    };
    for (const auto& row : rows) {
        Row label(row.label);
        // Room for 20 characters, their terminator, and 16 guard bytes that makePath must leave
        // alone.
        char out[kRoom + 1 + 16];
        std::memset(out, '#', sizeof out);
        const platform::PathPart drive{"C:", 2};
        const platform::PathPart dir{directory.data(), directory.size()};
        const platform::PathPart base{row.baseName.data(), row.baseName.size()};
        const bool joined = platform::makePath(out, kRoom, drive, dir, base, row.extension);
        CHECK_EQ(joined, row.expected != nullptr);
        // A refused join has to leave an empty string, not a shortened path or the '#' fill.
        CHECK_EQ(Text(out), Text(row.expected != nullptr ? row.expected : ""));
        // The guard starts at index 21, just past the last place where a terminator may stand.
        for (std::size_t i = kRoom + 1; i < sizeof out; ++i) CHECK_EQ(out[i], '#');
    }
}
