// A file system that fills while an output is written: every format says
// "No space left on device", once, and leaves no temporary file.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "ToolRun.h"

using namespace tool_tests;
using testing_support::TempDir;

namespace {

// A small tmpfs of our own, mounted for the test and gone after it.
class SmallFileSystem {
public:
    SmallFileSystem(std::string at, const char* size) : path(std::move(at)) {
        const std::string options = std::string("size=") + size;
        if (::mount("geospot-test", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
            mounted = true;
        } else {
            why = std::strerror(errno);
        }
    }
    ~SmallFileSystem() {
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool ready() const { return mounted; }
    const std::string& failure() const { return why; }

private:
    std::string path;
    bool mounted = false;
    std::string why;
};

TEST(FullDisk, EveryFormatSaysSoOnceAndLeavesNoTemporaryFile) {
    TempDir dir;
    // 3 MB of noise, which no coder makes much smaller than the file system.
    dir.write("s.hdr", "NCOLS 1000\nNROWS 1000\nNBANDS 3\nNBITS 8\n");
    std::vector<std::uint8_t> pixels(3000000);
    std::uint32_t state = 2463534242u;
    for (std::uint8_t& p : pixels) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        p = static_cast<std::uint8_t>(state);
    }
    dir.write("s.bil", pixels);
    const std::string full = dir.file("full");
    std::filesystem::create_directory(full);
    const SmallFileSystem small(full, "256k");
    if (!small.ready()) GTEST_SKIP() << "cannot mount a small file system here: " << small.failure();

    const std::vector<std::string> cases[] = {
        {"s.png"}, {"s.tif"}, {"s.tif", "--compress", "none", "-j", "1"}, {"s.ppm"}, {"s.raw"},
    };
    for (const std::vector<std::string>& c : cases) {
        const std::string target = full + "/" + c.front();
        std::vector<std::string> args = {"convert", dir.file("s.bil"), "-o", target};
        args.insert(args.end(), c.begin() + 1, c.end());
        SCOPED_TRACE(args.back());
        const ToolResult run = runTool(args);
        EXPECT_EQ(run.status, 1);
        const std::string said = "output " + target + " could not be written: No space left on device";
        EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("could not be written"), run.err.rfind("could not be written")) << run.err;
        EXPECT_EQ(listFolder(full), std::vector<std::string>{});
    }
}

} // namespace
