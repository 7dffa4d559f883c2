// Windows path forms and the path room, through the DLL and on the path
// helpers themselves.
#include <windows.h>

#include <cstring>
#include <string>

#include "Check.h"
#include "Fixtures.h"
#include "Image.h"
#include "platform/PathParts.h"

using namespace wintest;

namespace {

// Restores the current directory when a case changed it.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& path) {
        ::GetCurrentDirectoryA(sizeof saved, saved);
        ::SetCurrentDirectoryA(path.c_str());
    }
    ~CurrentDirectory() { ::SetCurrentDirectoryA(saved); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    char saved[MAX_PATH + 1] = {};
};

} // namespace

TEST_CASE(findsTheHeaderWhateverThePathForm) {
    TempFolder dir;
    // A dot in a folder name is no extension; a.b.bil keeps "a.b".
    const std::string folder = dir.makeFolder("dir.x");
    const std::string inFolder = "dir.x\\";
    dir.write(inFolder + "scene.hdr", std::string("NCOLS 10\nNROWS 5\n"));
    dir.write(inFolder + "scene.bil", sequenceBytes(50));
    dir.write(inFolder + "scene", sequenceBytes(50));
    dir.write(inFolder + "a.b.hdr", std::string("NCOLS 4\nNROWS 2\n"));
    dir.write(inFolder + "a.hdr", std::string("NCOLS 1\nNROWS 1\n"));  // must not be taken for a.b.bil's
    dir.write(inFolder + "a.b.bil", sequenceBytes(8));
    REQUIRE(folder.size() > 3 && folder[1] == ':' && folder[2] == '\\');

    struct PathRow {
        const char* label;
        std::string path;
    };
    const PathRow rows[] = {
        {"backslashes", folder + "scene.bil"},
        {"forward slashes", forwardSlashes(folder + "scene.bil")},
        {"mixed slashes", folder.substr(0, folder.size() - 1) + "/scene.bil"},
        {"no extension", folder + "scene"},
        {"no extension, forward slashes", forwardSlashes(folder + "scene")},
        {"two dots", folder + "a.b.bil"},
        {"two dots, forward slashes", forwardSlashes(folder + "a.b.bil")},
    };
    for (const auto& row : rows) {
        Row label(std::string(row.label) + ": " + row.path);
        DiskHostFile file(row.path);
        const OpenedImage image = openImage(file);
        CHECK_EQ(image.identified, 2);
        CHECK_EQ(image.opened, 1);
    }

    // Relative to the current directory, and relative to the current
    // directory of the folder's drive ("C:scene.bil").
    CurrentDirectory here(folder);
    for (const std::string& path : {std::string("scene.bil"), folder.substr(0, 2) + "scene.bil", std::string(".\\scene")}) {
        Row label("relative: " + path);
        DiskHostFile file(path);
        file.lengthGiven = true;
        file.lengthValue = 50;
        CHECK_EQ(openImage(file).identified, 2);
    }
}

TEST_CASE(headerPathHasRoomFor260Characters) {
    TempFolder dir;
    const std::string& root = dir.path();
    // The longest header path that the kernel's A functions still open: 259
    // characters, one short of the module's room.
    const std::size_t nameLength = 259 - root.size() - std::strlen(".hdr");
    REQUIRE(nameLength > 0 && nameLength <= 255);
    const std::string name(nameLength, 'n');
    dir.write(name + ".hdr", std::string("NCOLS 10\nNROWS 5\n"));
    {
        Row label("header path of 259 characters");
        PathOnlyHostFile file(root + name + ".bil", 50);
        CHECK_EQ(openImage(file).identified, 2);
    }
    {
        // A pixel path far longer than the room whose header path fits: only
        // the joined result is held to 260.
        Row label("long extension, short header path");
        dir.write("scene.hdr", std::string("NCOLS 10\nNROWS 5\n"));
        PathOnlyHostFile file(root + "scene." + std::string(250, 'e'), 50);
        REQUIRE(file.pathText.size() > 260);
        CHECK_EQ(openImage(file).identified, 2);
    }
    const struct {
        const char* label;
        std::string path;
    } refused[] = {
        {"header path of 261 characters", root + std::string(261 - root.size() - 4, 'n') + ".bil"},
        {"base name of 256 characters", "C:\\" + std::string(256, 'n') + ".bil"},
        {"directory of 256 characters", std::string(255, 'd') + "\\x.bil"},
        {"extension of 256 characters", root + "scene." + std::string(255, 'e')},
        {"path of 4000 characters", "C:\\" + std::string(3990, 'p') + "\\scene.bil"},
    };
    for (const auto& row : refused) {
        Row label(row.label);
        PathOnlyHostFile file(row.path, 50);
        CHECK_EQ(openImage(file).identified, 0);
    }
}

namespace {

std::string text(const platform::PathPart& part) { return std::string(part.text, part.length); }

} // namespace

TEST_CASE(splitsPathsWithTheRuntimesRules) {
    const struct {
        std::string path;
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
        REQUIRE(platform::splitPath(row.path.c_str(), parts));
        CHECK_EQ(text(parts.drive), std::string(row.drive));
        CHECK_EQ(text(parts.directory), std::string(row.directory));
        CHECK_EQ(text(parts.baseName), std::string(row.baseName));
        CHECK_EQ(text(parts.extension), std::string(row.extension));
    }
}

TEST_CASE(splitRefusesPartsBeyondTheirRoomsInsteadOfCuttingThem) {
    const struct {
        const char* label;
        std::string path;
        bool fits;
    } rows[] = {
        {"directory of 255", std::string(254, 'd') + "\\x.bil", true},
        {"directory of 256", std::string(255, 'd') + "\\x.bil", false},
        {"base name of 255", "C:\\" + std::string(255, 'n') + ".bil", true},
        {"base name of 256", "C:\\" + std::string(256, 'n') + ".bil", false},
        {"extension of 255", "x." + std::string(254, 'e'), true},
        {"extension of 256", "x." + std::string(255, 'e'), false},
        {"every part at its room", "C:" + std::string(254, 'd') + "\\" + std::string(255, 'n') + "." + std::string(254, 'e'), true},
        {"longer than all rooms", "C:" + std::string(2000, 'd') + "\\x.bil", false},
    };
    for (const auto& row : rows) {
        Row label(row.label);
        platform::SplitPath parts;
        CHECK_EQ(platform::splitPath(row.path.c_str(), parts), row.fits);
        if (row.fits) {
            CHECK_EQ(text(parts.drive) + text(parts.directory) + text(parts.baseName) + text(parts.extension), row.path);
        }
    }
}

TEST_CASE(joinWritesNothingBeyondItsRoom) {
    constexpr std::size_t kRoom = 20;
    const std::string directory = "\\data\\";
    const struct {
        const char* label;
        std::string baseName;
        const char* extension;
        const char* expected;  // nullptr: refused
    } rows[] = {
        {"short", "scene", ".hdr", "C:\\data\\scene.hdr"},
        {"extension without its dot", "scene", "hdr", "C:\\data\\scene.hdr"},
        {"exactly the room", "scene678", ".hdr", "C:\\data\\scene678.hdr"},
        {"one beyond the room", "scene6789", ".hdr", nullptr},
        {"far beyond the room", std::string(200, 'n'), ".hdr", nullptr},
    };
    for (const auto& row : rows) {
        Row label(row.label);
        char out[kRoom + 1 + 16];
        std::memset(out, '#', sizeof out);
        const platform::PathPart drive{"C:", 2};
        const platform::PathPart dir{directory.data(), directory.size()};
        const platform::PathPart base{row.baseName.data(), row.baseName.size()};
        const bool joined = platform::makePath(out, kRoom, drive, dir, base, row.extension);
        CHECK_EQ(joined, row.expected != nullptr);
        CHECK_EQ(std::string(out), std::string(row.expected != nullptr ? row.expected : ""));
        for (std::size_t i = kRoom + 1; i < sizeof out; ++i) CHECK_EQ(out[i], '#');
    }
}
