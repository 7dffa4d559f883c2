// Windows path forms and the path room, through the DLL and on the path
// helpers themselves.

#include <initializer_list>
#include <cstring>

#include "support/Check.h"
#include "support/Fixtures.h"
#include "support/Image.h"

using namespace wintest;

namespace {

// Restores the current directory when a case changed it.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const Text& path) {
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
    const Text folder = dir.makeFolder("dir.x");
    const Text inFolder = "dir.x\\";
    dir.write(inFolder + "scene.hdr", Text("NCOLS 10\nNROWS 5\n"));
    dir.write(inFolder + "scene.bil", sequenceBytes(50));
    dir.write(inFolder + "scene", sequenceBytes(50));
    dir.write(inFolder + "a.b.hdr", Text("NCOLS 4\nNROWS 2\n"));
    dir.write(inFolder + "a.hdr", Text("NCOLS 1\nNROWS 1\n"));  // must not be taken for a.b.bil's
    dir.write(inFolder + "a.b.bil", sequenceBytes(8));
    REQUIRE(folder.size() > 3 && folder[1] == ':' && folder[2] == '\\');

    struct PathRow {
        const char* label;
        Text path;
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
        Row label(Text(row.label) + ": " + row.path);
        DiskHostFile file(row.path);
        const OpenedImage image = openImage(file);
        CHECK_EQ(image.identified, recognised);
        CHECK_EQ(image.opened, succeeded);
    }

    // Relative to the current directory, and relative to the current
    // directory of the folder's drive ("C:scene.bil").
    CurrentDirectory here(folder);
    for (const Text& path : {Text("scene.bil"), folder.substr(0, 2) + "scene.bil", Text(".\\scene")}) {
        Row label("relative: " + path);
        DiskHostFile file(path);
        file.lengthGiven = true;
        file.lengthValue = 50;
        CHECK_EQ(openImage(file).identified, recognised);
    }
}

TEST_CASE(headerPathHasRoomFor260Characters) {
    TempFolder dir;
    const Text& root = dir.path();
    // The longest header path that the kernel's A functions still open: 259
    // characters, one short of the module's room.
    const std::size_t nameLength = 259 - root.size() - std::strlen(".hdr");
    REQUIRE(nameLength > 0 && nameLength <= 255);
    const Text name(nameLength, 'n');
    dir.write(name + ".hdr", Text("NCOLS 10\nNROWS 5\n"));
    {
        Row label("header path of 259 characters");
        PathOnlyHostFile file(root + name + ".bil", 50);
        CHECK_EQ(openImage(file).identified, recognised);
    }
    {
        // A pixel path far longer than the room whose header path fits: only
        // the joined result is held to 260.
        Row label("long extension, short header path");
        dir.write("scene.hdr", Text("NCOLS 10\nNROWS 5\n"));
        PathOnlyHostFile file(root + "scene." + Text(250, 'e'), 50);
        REQUIRE(file.pathText.size() > 260);
        CHECK_EQ(openImage(file).identified, recognised);
    }
    const struct {
        const char* label;
        Text path;
    } refused[] = {
        {"header path of 261 characters", root + Text(261 - root.size() - 4, 'n') + ".bil"},
        {"base name of 256 characters", "C:\\" + Text(256, 'n') + ".bil"},
        {"directory of 256 characters", Text(255, 'd') + "\\x.bil"},
        {"extension of 256 characters", root + "scene." + Text(255, 'e')},
        {"path of 4000 characters", "C:\\" + Text(3990, 'p') + "\\scene.bil"},
    };
    for (const auto& row : refused) {
        Row label(row.label);
        PathOnlyHostFile file(row.path, 50);
        CHECK_EQ(openImage(file).identified, notRecognised);
    }
}

