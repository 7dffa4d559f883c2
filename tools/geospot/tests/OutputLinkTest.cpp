// An output named by a symbolic link is written at the file the link names,
// through any chain of links, and the links stay; a link into the kernel's
// /proc or to a device is the special file it names, and refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Decoders.h"
#include "SampleWriter.h"
#include "StandardSamples.h"
#include "TempDir.h"
#include "ToolRun.h"

using namespace tool_tests;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class OutputLink : public ::testing::Test {
protected:
    void SetUp() override {
        samples::writeSample(samples::findSample("grey")->design, images.file("g"));
        fs::create_directory(dir.file("real"));
        fs::create_directory(dir.file("links"));
    }
    std::string input() const { return images.file("g.bil"); }
    TempDir images;
    TempDir dir;
};

TEST_F(OutputLink, IsWrittenAtTheFileItNamesAndKept) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it holds
        std::string written;                                     // the file that gets the image
    };
    const std::string real = dir.file("real/out.png");
    const Case cases[] = {
        {"relative", {{"links/out.png", "../real/out.png"}}, real},
        {"absolute", {{"links/out.png", real}}, real},
        {"chain", {{"links/out.png", "mid.png"}, {"links/mid.png", "../real/out.png"}}, real},
        // A link to a file not yet there makes it, as a shell's > does.
        {"dangling", {{"links/out.png", "../real/new.png"}}, dir.file("real/new.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("real/out.png", "old");
        for (const auto& [link, held] : c.links) fs::create_symlink(held, dir.file(link));

        const ToolResult run = runTool({"convert", input(), "-o", dir.file("links/out.png")});
        ASSERT_EQ(run.status, 0) << run.err;
        for (const auto& [link, held] : c.links) {
            ASSERT_TRUE(fs::is_symlink(dir.file(link))) << link;
            EXPECT_EQ(fs::read_symlink(dir.file(link)).string(), held);
        }
        EXPECT_EQ(decodePng(c.written).width, samples::findSample("grey")->design.width);
        std::vector<std::string> realFiles = {"out.png"};
        if (c.written != real) realFiles.insert(realFiles.begin(), "new.png");
        EXPECT_EQ(listFolder(dir.file("real")), realFiles);  // no temporary file left beside the target
        std::vector<std::string> linkNames;
        for (const auto& link : c.links) linkNames.push_back(fs::path(link.first).filename().string());
        std::sort(linkNames.begin(), linkNames.end());
        EXPECT_EQ(listFolder(dir.file("links")), linkNames);

        for (const auto& link : c.links) fs::remove(dir.file(link.first));
        fs::remove(dir.file("real/new.png"));
    }
}

TEST_F(OutputLink, ThatLeadsNowhereWritableIsAFailureNamingTheCause) {
    struct Case {
        const char* link;
        const char* held;
        std::string said;  // after "output LINK"
    };
    fs::create_symlink("loop-b.png", dir.file("links/loop-a.png"));
    fs::create_symlink("loop-a.png", dir.file("links/loop-b.png"));
    fs::create_symlink("../no/such/folder.png", dir.file("links/nowhere.png"));
    const Case cases[] = {
        {"links/loop-a.png", "loop-b.png", " could not be written: Too many levels of symbolic links"},
        {"links/nowhere.png", "../no/such/folder.png",
         " (a link to " + dir.file("links/../no/such/folder.png") + ") could not be written: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const ToolResult run = runTool({"convert", input(), "-o", dir.file(c.link)});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, "output " + dir.file(c.link) + c.said)) << run.err;
        EXPECT_EQ(fs::read_symlink(dir.file(c.link)).string(), c.held);
    }
    EXPECT_EQ(listFolder(dir.file("links")), (std::vector<std::string>{"loop-a.png", "loop-b.png", "nowhere.png"}));
    EXPECT_EQ(listFolder(dir.file("real")), std::vector<std::string>{});
}

// `ln -s /proc/self/fd/1 out` or -o /dev/stdout with standard output sent to
// a file: the link is the descriptor, not a place for a file of ours.
TEST_F(OutputLink, IntoProcOrDevIsRefusedAsTheSpecialFileItIs) {
    const std::string kernelFile = ", a file of the kernel's proc file system, not a regular file";
    const std::string newDevice = ", which would be a new file among the devices of /dev";
    const std::string noDevice = "/dev/geospot-test-" + std::to_string(::getpid()) + ".png";
    struct Case {
        std::string link;  // made in links/, when not empty
        std::string output;
        std::string said;  // after "output OUTPUT "
    };
    std::vector<Case> cases = {
        {"fd1", "/proc/self/fd/1", "leads to /proc/self/fd/1" + kernelFile},
        {"environ.png", "/proc/self/environ", "leads to /proc/self/environ" + kernelFile},
        {"stdout.png", "/dev/stdout", "leads to /proc/self/fd/1" + kernelFile},
        {"full.png", "/dev/full", "leads to /dev/full, a character device, not a regular file"},
        {"new.png", noDevice, "leads to " + noDevice + newDevice},
        {"", "/proc/self/fd/1", "is a file of the kernel's proc file system, not a regular file"},
    };
    // -o /dev/stdout itself is left out: where this fails it would replace the machine's /dev/stdout.
    for (Case& c : cases) {
        if (!c.link.empty()) {
            fs::create_symlink(c.output, dir.file("links/" + c.link));
            c.output = dir.file("links/" + c.link);
        }
        SCOPED_TRACE(c.output);
        const ToolResult run = runTool({"convert", input(), "-o", c.output, "--format", "png"});
        EXPECT_EQ(run.status, 1);
        // Standard output is a regular file here, which /proc/self/fd/1 leads to.
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(contains(run.err, "output " + c.output + " " + c.said + "; -o - writes to standard output"))
            << run.err;
    }
    EXPECT_EQ(listFolder(dir.file("links")),
              (std::vector<std::string>{"environ.png", "fd1", "full.png", "new.png", "stdout.png"}));
    for (const std::string& link : listFolder(dir.file("links"))) {
        EXPECT_TRUE(fs::is_symlink(dir.file("links/" + link))) << link;
    }
    EXPECT_FALSE(fs::exists(noDevice));
    std::error_code ignored;
    fs::remove(noDevice, ignored);  // should it have been made
}

// The shared memory of /dev/shm holds plain files: a link there is written as any other.
TEST_F(OutputLink, IntoDevShmIsWrittenAsAnyFile) {
    if (!fs::is_directory("/dev/shm") || ::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no writable /dev/shm";
    const std::string shared = "/dev/shm/geospot-test-" + std::to_string(::getpid()) + ".png";
    fs::create_symlink(shared, dir.file("links/shm.png"));
    const ToolResult run = runTool({"convert", input(), "-o", dir.file("links/shm.png")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(dir.file("links/shm.png")));
    EXPECT_TRUE(fs::is_regular_file(shared));
    std::error_code ignored;
    fs::remove(shared, ignored);
}

} // namespace
