// geospot never harms its inputs and refuses at once what cannot be an image:
// outputs that would replace an input or its companions, pixel files that
// are no regular files, lengths the module cannot see, headers that ask for
// unbounded work; closed pipes and full disks end the command as failures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "SampleWriter.h"
#include "StandardSamples.h"
#include "TempDir.h"
#include "ToolRun.h"

using namespace tool_tests;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> withFiles(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(Safety, AnOutputThatIsAnInputOrItsCompanionIsRefused) {
    TempDir dir;
    samples::writeSample(samples::findSample("clr")->design, dir.file("terrain"));
    fs::create_directory(dir.file("sub"));
    fs::create_directory(dir.file("p"));
    samples::writeSample(samples::findSample("grey")->design, dir.file("p/img"));
    fs::rename(dir.file("p/img.bil"), dir.file("p/img.png"));  // a pixel file may have any extension
    fs::create_symlink(dir.file("terrain.bil"), dir.file("link.ppm"));
    fs::create_symlink("terrain.hdr", dir.file("header.png"));
    fs::create_symlink("header.png", dir.file("chain.png"));
    fs::create_hard_link(dir.file("terrain.clr"), dir.file("hard.png"));
    const std::string before[] = {readFile(dir.file("terrain.bil")), readFile(dir.file("terrain.hdr")),
                                  readFile(dir.file("terrain.clr")), readFile(dir.file("p/img.png"))};
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string in = dir.file("terrain.bil");
    const Case cases[] = {
        {{"convert", in, "-o", in, "--format", "ppm"}, "is the input " + in},
        {{"convert", in, "-o", dir.file("terrain.hdr"), "--format", "raw"}, "is the header " + dir.file("terrain.hdr")},
        {{"convert", in, "-o", dir.file("sub/../terrain.clr"), "-f", "png"}, "is the palette " + dir.file("terrain.clr")},
        {{"convert", in, "-o", dir.file("link.ppm")}, "is the input " + in},
        {{"convert", in, "-o", dir.file("header.png")}, "is the header " + dir.file("terrain.hdr")},
        {{"convert", in, "-o", dir.file("chain.png")}, "is the header " + dir.file("terrain.hdr")},
        {{"convert", in, "-o", dir.file("hard.png")}, "is the palette " + dir.file("terrain.clr")},
        {{"convert", dir.file("p/img.png"), "--out-dir", dir.file("p")}, "is the input " + dir.file("p/img.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[3]);
        const ToolResult run = runTool(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, c.message)) << run.err;
    }
    EXPECT_EQ(readFile(dir.file("terrain.bil")), before[0]);
    EXPECT_EQ(readFile(dir.file("terrain.hdr")), before[1]);
    EXPECT_EQ(readFile(dir.file("terrain.clr")), before[2]);
    EXPECT_EQ(readFile(dir.file("p/img.png")), before[3]);
    for (const char* link : {"link.ppm", "header.png", "chain.png"}) EXPECT_TRUE(fs::is_symlink(dir.file(link))) << link;
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"chain.png", "hard.png", "header.png", "link.ppm", "p",
                                                                "sub", "terrain.bil", "terrain.clr", "terrain.hdr"}));
    EXPECT_EQ(listFolder(dir.file("p")), (std::vector<std::string>{"img.hdr", "img.png"}));
}

// An output that is a FIFO, or a link to a device, is not replaced by a plain
// file: -o /dev/null run as root would otherwise leave /dev/null a file.
TEST(Safety, AnOutputThatIsNoRegularFileIsRefusedAndKept) {
    TempDir dir;
    samples::writeSample(samples::findSample("grey")->design, dir.file("g"));
    ASSERT_EQ(::mkfifo(dir.file("fifo.png").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir.file("null.raw"));
    fs::create_directory(dir.file("out"));
    ASSERT_EQ(::mkfifo(dir.file("out/g.tif").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"convert", dir.file("g.bil"), "-o", dir.file("fifo.png")}, "output " + dir.file("fifo.png") + " is a FIFO"},
        {{"convert", dir.file("g.bil"), "-o", dir.file("null.raw")},
         "output " + dir.file("null.raw") +
             " leads to /dev/null, a character device, not a regular file; -o - writes to standard output"},
        {{"convert", dir.file("g.bil"), "--out-dir", dir.file("out"), "--format", "tiff"},
         "output " + dir.file("out/g.tif") + " is a FIFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ToolResult run = runTool(c.args);  // opening a FIFO to write would hang here
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, c.message)) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(fs::is_fifo(dir.file("fifo.png")));
    EXPECT_TRUE(fs::is_symlink(dir.file("null.raw")));
    EXPECT_TRUE(fs::is_fifo(dir.file("out/g.tif")));
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"fifo.png", "g.bil", "g.hdr", "null.raw", "out"}));
    EXPECT_EQ(listFolder(dir.file("out")), (std::vector<std::string>{"g.tif"}));
}

// "-" as the output is standard output, never the file of that name, even when that file is the input.
TEST(Safety, StandardOutputIsNoFileOfTheName) {
    TempDir dir;
    samples::writeSample(samples::findSample("grey")->design, dir.file("-"));
    fs::rename(dir.file("-.bil"), dir.file("-"));
    const std::string command = "cd '" + dir.path() + "' && '" GEOSPOT_TOOL_PATH "' convert - --format raw -o - > piped.raw";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile(dir.file("piped.raw")), readFile(dir.file("-")));
}

TEST(Safety, OnlyRegularFilesOutsideTheKernelsFileSystemsArePixelFiles) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo.bil").c_str(), 0600), 0);
    fs::create_symlink("/proc/self/environ", dir.file("environ.bil"));
    fs::create_symlink("/dev/zero", dir.file("zero.bil"));
    for (const char* name : {"fifo", "environ", "zero"}) dir.write(std::string(name) + ".hdr", "NCOLS 1\nNROWS 1\nTOTALROWBYTES 0\n");
    const std::vector<std::string> files = {dir.file("fifo.bil"), dir.file("environ.bil"), dir.file("zero.bil")};
    const std::vector<std::string> commands[] = {{"info"}, {"checksum"}, {"convert", "--out-dir", dir.file("out")}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front());
        const ToolResult run = runTool(withFiles(command, files));  // a blocking open of the FIFO would hang here
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, dir.file("fifo.bil") + ": is a FIFO, not a pixel file")) << run.err;
        EXPECT_TRUE(contains(run.err, dir.file("environ.bil") + ": is a file of the kernel's proc file system")) << run.err;
        EXPECT_TRUE(contains(run.err, dir.file("zero.bil") + ": is a character device")) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(fs::exists(dir.file("out/environ.png")));
}

// 4 GiB + 50 bytes in a sparse file: 32 bits of its length say 50, which a
// 10 x 5 header would describe.
TEST(Safety, PixelFilesOfFourGibibytesOrMoreAreRefusedByName) {
    TempDir dir;
    dir.write("big.hdr", "NCOLS 10\nNROWS 5\n");
    fs::resize_file(dir.write("big.bil", ""), (std::uintmax_t{1} << 32) + 50);
    for (const char* command : {"info", "checksum"}) {
        SCOPED_TRACE(command);
        const ToolResult run = runTool({command, dir.file("big.bil")});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, dir.file("big.bil") + ": is 4294967346 bytes long; pixel files of 4 GiB or more"))
            << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(Safety, HeadersThatAskForFarMoreThanTheFileHoldsAreRefusedUnlessForced) {
    TempDir dir;
    dir.write("endless.hdr", "NCOLS 65536\nNROWS 2147483647\nTOTALROWBYTES 0\n");
    dir.write("endless.bil", "");
    const std::string message = dir.file("endless.bil") +
                                ": would deliver 140737488289792 bytes of rows from a pixel file of 0 bytes, more than 16 "
                                "times its size plus 16 MiB";
    const std::vector<std::string> commands[] = {{"checksum"}, {"convert", "--format", "ppm", "--out-dir", dir.file("out")}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front());
        const ToolResult run = runTool(withFiles(command, {dir.file("endless.bil")}));
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, message)) << run.err;
    }
    // 17 MiB of rows from 1 MiB fits the rule; 18 MiB from 128 KiB does not, until forced.
    dir.write("fits.hdr", "NCOLS 1024\nNROWS 17408\nTOTALROWBYTES 64\n");
    fs::resize_file(dir.write("fits.bil", ""), 17408 * 64);
    EXPECT_EQ(runTool({"checksum", dir.file("fits.bil")}).status, 0);
    dir.write("loose.hdr", "NCOLS 1024\nNROWS 18432\nTOTALROWBYTES 7\n");
    fs::resize_file(dir.write("loose.bil", ""), 18432 * 7);
    EXPECT_EQ(runTool({"checksum", dir.file("loose.bil")}).status, 1);
    const ToolResult forced = runTool({"checksum", "--force", dir.file("loose.bil")});
    EXPECT_EQ(forced.status, 0) << forced.err;
    const ToolResult converted = runTool({"convert", dir.file("loose.bil"), "-o", dir.file("loose.raw"), "--force"});
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(fs::file_size(dir.file("loose.raw")), 18432u * 1024u);
}

// A row of 2 GiB that no row fills: the buffer is mapped, never touched.
TEST(Safety, ARowBufferOfGibibytesCostsNothingUntilRowsAreRead) {
    TempDir dir;
    dir.write("wide.hdr", "NCOLS 2147483647\nNROWS 0\n");
    dir.write("wide.bil", "");
    const ToolResult run = runTool({"checksum", dir.file("wide.bil")});
    ASSERT_EQ(run.status, 0) << run.err;
    struct rusage usage {};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "kilobytes at the peak of the largest child so far";
}

// `geospot convert small huge --out-dir d | head -1`: the reader is gone
// before the first line; the conversion still under way must not leave its
// temporary file behind.
TEST(Safety, AClosedPipeEndsTheCommandLikeAnInterrupt) {
    TempDir dir;
    samples::writeSample(samples::findSample("grey")->design, dir.file("small"));
    dir.write("huge.hdr", "NCOLS 65536\nNROWS 32768\n");
    fs::resize_file(dir.write("huge.bil", ""), std::uintmax_t{1} << 31);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);  // the reader is gone before the program starts
    const pid_t pid = startTool({"convert", "-j", "2", dir.file("small.bil"), dir.file("huge.bil"), "--out-dir",
                                 dir.file("out")},
                                "/dev/fd/" + std::to_string(ends[1]), O_WRONLY, dir.file("err"), O_WRONLY | O_CREAT);
    ::close(ends[1]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
    EXPECT_EQ(listFolder(dir.file("out")), std::vector<std::string>{"small.png"}) << readFile(dir.file("err"));
}

// `geospot convert x --format png -o - | head -c 1`: whatever the writer was
// told when the reader went, the command ends by SIGPIPE and, like any tool at
// the head of a pipe, says nothing: the failure is no news to the user.
TEST(Safety, AnImageToAClosedPipeEndsItWithoutAClosingWord) {
    TempDir dir;
    // Noise, which no coder shrinks: more than a pipe holds in every format
    // (a drawn picture's PNG fits in one, and could be written whole before
    // the reader goes).
    dir.write("s.hdr", "NCOLS 1000\nNROWS 1000\nNBANDS 3\n");
    std::mt19937 random(7);
    std::string noise(3000000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    dir.write("s.bil", noise);
    for (const char* format : {"png", "ppm", "raw"}) {
        SCOPED_TRACE(format);
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);  // the program holds no reading end of its own
        const pid_t pid = startTool({"convert", "-j", "4", dir.file("s.bil"), "--format", format, "-o", "-"},
                                    "/dev/fd/" + std::to_string(ends[1]), O_WRONLY, dir.file("err"),
                                    O_WRONLY | O_CREAT | O_TRUNC);
        ::close(ends[1]);
        char first = 0;
        EXPECT_EQ(::read(ends[0], &first, 1), 1);
        ::close(ends[0]);  // the reader goes after one byte
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
        EXPECT_EQ(readFile(dir.file("err")), "");
    }
}

TEST(Safety, OutputThatCannotBeWrittenIsAFailure) {
    TempDir dir;
    samples::writeSample(samples::findSample("rgb")->design, dir.file("s"));
    const std::string in = dir.file("s.bil");
    const std::vector<std::string> commands[] = {
        {"info", in},     {"info", "--json", in}, {"checksum", in}, {"convert", in, "-o", dir.file("s.png")},
        {"convert", in, "-o", "-", "--format", "raw"}, {"module"}, {"--help"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args.front() + " " + args.back());
        const pid_t pid = startTool(args, "/dev/full", O_WRONLY, dir.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_TRUE(contains(readFile(dir.file("err")), "could not be written: No space left on device"))
            << readFile(dir.file("err"));
    }
}

// An image streamed into a full device: the failure is told once, with the
// system's reason, whichever writer met it.
TEST(Safety, AnImageIntoAFullDeviceIsToldOnceWithItsCause) {
    TempDir dir;
    samples::SampleDesign design = samples::findSample("rgb")->design;
    design.width = 1000;  // more than the writers buffer, in every format
    design.height = 1000;
    samples::writeSample(design, dir.file("s"));
    for (const char* format : {"png", "ppm", "raw"}) {
        SCOPED_TRACE(format);
        const pid_t pid = startTool({"convert", dir.file("s.bil"), "--format", format, "-o", "-"}, "/dev/full",
                                    O_WRONLY, dir.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const std::string err = readFile(dir.file("err"));
        EXPECT_TRUE(contains(err, "could not be written: No space left on device")) << err;
        EXPECT_EQ(err.find("could not be written"), err.rfind("could not be written")) << err;
    }
}

// Files of one size go in the order named, one at a time: the first result
// line fails, and the files after it are not begun.
TEST(Safety, NoFileIsBegunOnceStandardOutputHasFailed) {
    TempDir dir;
    std::vector<std::string> args = {"convert", "-j", "1", "--out-dir", dir.file("out")};
    for (const char* name : {"a", "b", "c"}) {
        samples::writeSample(samples::findSample("grey")->design, dir.file(name));
        args.push_back(dir.file(std::string(name) + ".bil"));
    }
    const pid_t pid = startTool(args, "/dev/full", O_WRONLY, dir.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(listFolder(dir.file("out")), std::vector<std::string>{"a.png"}) << readFile(dir.file("err"));
}

TEST(Safety, NamesReachTheTerminalEscapedAndJsonStaysValid) {
    TempDir dir;
    const std::string name = "red\x1b[31m\xff\n\xc2\x9b" "café\\";
    samples::writeSample(samples::findSample("grey")->design, dir.file(name));
    const std::string in = dir.file(name + ".bil"), shown = dir.file("red\\x1b[31m\\xff\\x0a\\xc2\\x9bcafé\\\\.bil");
    const ToolResult info = runTool({"info", in});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out.rfind(shown + ": ", 0), 0u) << info.out;
    const ToolResult sum = runTool({"checksum", in});
    EXPECT_TRUE(contains(sum.out, "  " + shown + "\n")) << sum.out;
    const ToolResult convert = runTool({"convert", in, "--out-dir", dir.file("o")});
    EXPECT_TRUE(contains(convert.out, shown + " -> ")) << convert.out;
    const ToolResult missing = runTool({"info", in + "x"});
    EXPECT_TRUE(contains(missing.err, "geospot: " + shown + "x: cannot open")) << missing.err;

    const ToolResult json = runTool({"info", "--json", in});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(contains(json.out, "red\\u001b[31m\\ufffd\\n\xc2\x9b" "café\\\\.bil\"")) << json.out;
    for (std::size_t i = 0; i + 1 < json.out.size(); ++i) {
        EXPECT_GE(static_cast<unsigned char>(json.out[i]), 0x20) << "a raw control character at " << i;
    }
}

TEST(Safety, TemporaryNamesFitTheNameLimit) {
    TempDir dir;
    samples::writeSample(samples::findSample("grey")->design, dir.file("g"));
    const long limit = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 8);
    const std::string longest = dir.file(std::string(static_cast<std::size_t>(limit) - 4, 'n') + ".png");
    const ToolResult run = runTool({"convert", dir.file("g.bil"), "-o", longest});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(listFolder(dir.path()).size(), 3u);
    EXPECT_TRUE(fs::exists(longest));
}

} // namespace
