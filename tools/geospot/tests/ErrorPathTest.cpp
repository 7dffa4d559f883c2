// geospot's failures: each names the file and the cause, sets the exit
// status, and leaves no partial output and any existing output as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <geospot/Limits.h>

#include "SampleWriter.h"
#include "StandardSamples.h"
#include "TempDir.h"
#include "ToolRun.h"

using namespace tool_tests;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A file that fails once recognised: three bands in an order the module
// does not know.
void writeFailingImage(const TempDir& dir) {
    dir.write("short.hdr", "NCOLS 4\nNROWS 2\nNBANDS 3\nBAND_RGB 2\n");
    dir.write("short.bil", std::string(24, 'p'));
}

TEST(ErrorPaths, UnrecognisedFileIsNamedAndWritesNothing) {
    TempDir dir;
    dir.write("junk.hdr", "NCOLS 10\nNROWS 5\n");
    dir.write("junk.bil", std::string(49, 'x'));  // the header asks for 50 bytes
    dir.write("lonely.bil", std::string(50, 'x'));  // no header at all
    for (const char* command : {"info", "convert", "checksum"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, dir.file("junk.bil"), dir.file("lonely.bil")};
        if (std::string(command) == "convert") args.insert(args.end(), {"--out-dir", dir.file("out")});
        const ToolResult run = runTool(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, dir.file("junk.bil") + ": not a GeoSPOT image")) << run.err;
        EXPECT_TRUE(contains(run.err, dir.file("lonely.bil") + ": not a GeoSPOT image")) << run.err;
        EXPECT_TRUE(contains(run.err, "no header " + dir.file("lonely.hdr"))) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(listFolder(dir.file("out")), std::vector<std::string>{});
}

// The header the module would not read is told for what it is, not as one
// that does not describe its pixel file.
TEST(ErrorPaths, AHeaderTheModuleDoesNotReadIsToldWhy) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo.hdr").c_str(), 0600), 0);
    fs::create_directory(dir.file("folder.hdr"));
    dir.write("empty.hdr", "");
    dir.write("long.hdr", "NCOLS 10\nNROWS 5\n" + std::string(host_limits::kLargestHeaderText, '\n'));
    struct Case {
        const char* name;
        std::string reason;
    };
    const Case cases[] = {
        {"fifo", "is a FIFO, not a text file"},
        {"folder", "is a folder, not a text file"},
        {"empty", "is empty"},
        {"long", "is longer than the 1048576 bytes a header may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = dir.file(c.name);
        dir.write(std::string(c.name) + ".bil", std::string(50, 'x'));
        const ToolResult run = runTool({"info", base + ".bil"});  // the FIFO is not opened to wait for a writer
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, base + ".bil: not a GeoSPOT image (its header " + base + ".hdr " + c.reason + ")"))
            << run.err;
    }
}

// A header the module reads whose pixel file has another size tells the
// size it describes, by the rule the module recognises by, or the keyword
// it lacks; where its lines leave the module's reading in doubt, it says
// no more than that it does not describe the file.
TEST(ErrorPaths, APixelFileOfAnotherSizeIsToldWhatItsHeaderDescribes) {
    TempDir dir;
    const std::string notItsSize = "does not describe a pixel file of its size";
    struct Case {
        const char* name;
        std::string header;
        std::string reason;
        std::size_t describes;  // a size told, which the module recognises; 0 when the words tell none
    };
    const Case cases[] = {
        {"bands", "NCOLS 1000\nNROWS 400\nNBANDS 3\n",
         "describes a pixel file of 1,200,000 bytes, SKIPBYTES 0 + NROWS 400 x TOTALROWBYTES 3000", 1200000},
        {"skips", "NCOLS 10\nNROWS 5\nNBITS 16\nSKIPBYTES 100\nRECORDSKIPBYTES 4\n",
         "describes a pixel file of 220 bytes, SKIPBYTES 100 + NROWS 5 x TOTALROWBYTES 24", 220},
        {"bandrow", "NCOLS 10\nNROWS 2\nNBANDS 3\nBANDROWBYTES 12\n",
         "describes a pixel file of 72 bytes, SKIPBYTES 0 + NROWS 2 x TOTALROWBYTES 36", 72},
        {"totalrow", "NCOLS 10\nNROWS 4\nNBANDS 3\nTOTALROWBYTES 40\n",
         "describes a pixel file of 160 bytes, SKIPBYTES 0 + NROWS 4 x TOTALROWBYTES 40", 160},
        {"nibbles", "NCOLS 99\nNROWS 10\nNBITS 4\n",
         "describes a pixel file of 490 or 500 bytes, SKIPBYTES 0 + NROWS 10 x TOTALROWBYTES 49 or 50", 500},
        // A row size the header gives is the only one.
        {"nibblesband", "NCOLS 99\nNROWS 10\nNBITS 4\nBANDROWBYTES 49\n",
         "describes a pixel file of 490 bytes, SKIPBYTES 0 + NROWS 10 x TOTALROWBYTES 49", 490},
        {"nibblesrow", "NCOLS 99\nNROWS 10\nNBITS 4\nTOTALROWBYTES 50\n",
         "describes a pixel file of 500 bytes, SKIPBYTES 0 + NROWS 10 x TOTALROWBYTES 50", 500},
        {"spelling", "ncols=+4\nNRows:3\nskipbytes\t0\n",
         "describes a pixel file of 12 bytes, SKIPBYTES 0 + NROWS 3 x TOTALROWBYTES 4", 12},
        {"one", "NCOLS 1\nNROWS 1\n",
         "describes a pixel file of 1 byte, SKIPBYTES 0 + NROWS 1 x TOTALROWBYTES 1", 1},
        {"nocols", "NROWS 5\n", "gives no NCOLS", 0},
        {"norows", "NCOLS 5\nNBANDS 3\n", "gives no NROWS", 0},
        {"neither", "LAYOUT BIL\n", "gives neither NCOLS nor NROWS", 0},
        {"word", "NCOLS ten\nNROWS 5\n", notItsSize, 0},
        {"negative", "NCOLS -4\nNROWS 5\n", notItsSize, 0},
        {"optionalword", "NCOLS 4\nNROWS 5\nNBITS eight\n", notItsSize, 0},
        // The module takes the value of a keyword alone on its line from the next line.
        {"bare", "NCOLS\n10\nNROWS 5\n", notItsSize, 0},
        // On a last line without a line feed the module finds a keyword anywhere.
        {"lastline", "NROWS 5\nsize NCOLS 10", notItsSize, 0},
        {"beyond32bits", "NCOLS 99999999999\nNROWS 1\n", notItsSize, 0},
        // Default row sizes past 32 bits make no layout, whatever else the header gives.
        {"wideband", "NCOLS 2147483647\nNROWS 1\nNBITS 16\nTOTALROWBYTES 10\n", notItsSize, 0},
        {"widerow", "NCOLS 2000000000\nNROWS 1\nNBANDS 3\n", notItsSize, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = dir.file(c.name);
        dir.write(std::string(c.name) + ".hdr", c.header);
        dir.write(std::string(c.name) + ".bil", std::string(1000, 'x'));
        const ToolResult run = runTool({"info", base + ".bil"});
        EXPECT_EQ(run.status, 1);
        const std::string has = c.describes == 0 ? "" : "; " + base + ".bil has 1,000";
        EXPECT_TRUE(contains(run.err, base + ".bil: not a GeoSPOT image (its header " + base + ".hdr " + c.reason +
                                          has + ")\n"))
            << run.err;
        if (c.describes != 0) {  // the size told is the size the module recognises by
            fs::resize_file(base + ".bil", c.describes);
            EXPECT_EQ(runTool({"info", base + ".bil"}).status, 0);
        }
    }
}

TEST(ErrorPaths, NamingTheHeaderPointsToThePixelFile) {
    TempDir dir;
    samples::writeSample(samples::findSample("grey")->design, dir.file("ramp"));
    const ToolResult run = runTool({"info", dir.file("ramp.hdr")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "name the pixel file " + dir.file("ramp.bil"))) << run.err;
}

TEST(ErrorPaths, MissingFileNamesTheCause) {
    TempDir dir;
    const ToolResult run = runTool({"checksum", dir.file("absent.bil")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, dir.file("absent.bil") + ": cannot open: No such file or directory")) << run.err;
}

TEST(ErrorPaths, AModuleThatCannotBeLoadedOrIsNoReaderIsReported) {
    TempDir dir;
    samples::writeSample(samples::findSample("grey")->design, dir.file("ramp"));
    struct Case {
        std::string module;
        std::string message;
    };
    const Case cases[] = {
        {"/nonexistent/geospot-reader.so", "cannot load the reader module /nonexistent/geospot-reader.so"},
        {GEOSPOT_NOT_A_MODULE_PATH, "lacks the export moduleIdentify"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        const ToolResult run = runTool({"--module", c.module, "info", dir.file("ramp.bil")});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, c.message)) << run.err;
        EXPECT_EQ(run.out, "");
    }
    const ToolResult named = runTool({"info", "--module", GEOSPOT_MODULE_PATH, dir.file("ramp.bil")});
    EXPECT_EQ(named.status, 0) << named.err;
}

// A regular file that stands still cannot make a recognised image end early
// (rows are read within the length the size rule matched), so the pixel file
// of a 2 GiB sparse image is cut to 1 GiB once the command has read 64 MiB of
// it: the row that meets the new end fails.
TEST(ErrorPaths, ARowThatComesUpShortFailsAndKeepsTheExistingOutput) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("img"));
    dir.write("img/huge.hdr", "NCOLS 65536\nNROWS 32768\n");
    const std::string pixels = dir.write("img/huge.bil", "");
    dir.write("img/huge.png", "the picture from before");
    const std::string tool = GEOSPOT_TOOL_PATH;
    for (const std::string& command : {"convert '" + pixels + "' -o '" + dir.file("img/huge.png") + "'",
                                      "checksum '" + pixels + "'"}) {
        SCOPED_TRACE(command);
        std::filesystem::resize_file(pixels, std::uintmax_t{1} << 31);
        const std::string run = "'" + tool + "' " + command + " >'" + dir.file("out") + "' 2>'" + dir.file("err") +
                                "' & pid=$!; while [ \"$(sed -n 's/^rchar: //p' /proc/$pid/io 2>/dev/null || echo 0)\" " +
                                "-lt 67108864 ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done; " +
                                "truncate -s 1G '" + pixels + "'; wait $pid";
        const int status = std::system(run.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const std::string err = readFile(dir.file("err"));
        EXPECT_TRUE(contains(err, pixels + ": row ") && contains(err, " could not be read: the pixel file ends early"))
            << err;
        EXPECT_EQ(readFile(dir.file("out")), "");
        EXPECT_EQ(readFile(dir.file("img/huge.png")), "the picture from before");
        EXPECT_EQ(listFolder(dir.file("img")), (std::vector<std::string>{"huge.bil", "huge.hdr", "huge.png"}))
            << "the temporary output is removed";
    }
}

// 65536 x 32768 zero bytes in a sparse file: an image that takes long
// enough to convert to be interrupted on the way, at no cost of disk.
TEST(ErrorPaths, AnInterruptedConversionLeavesNoPartialFile) {
    TempDir dir;
    dir.write("huge.hdr", "NCOLS 65536\nNROWS 32768\n");
    std::filesystem::resize_file(dir.write("huge.bil", ""), std::uintmax_t{1} << 31);
    dir.write("huge.png", "the picture from before");
    const std::string tool = GEOSPOT_TOOL_PATH;
    const std::string command = "'" + tool + "' convert '" + dir.file("huge.bil") + "' -o '" + dir.file("huge.png") +
                                "' 2>'" + dir.file("err") + "' & pid=$!; sleep 1; kill -TERM $pid; wait $pid";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << "ends by the signal";
    EXPECT_TRUE(contains(readFile(dir.file("err")), "interrupted")) << readFile(dir.file("err"));
    EXPECT_EQ(readFile(dir.file("huge.png")), "the picture from before");
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"err", "huge.bil", "huge.hdr", "huge.png"}));
}

// Files under way when the signal comes say they were interrupted, also when
// one named before them was never begun; files never begun say nothing.
TEST(ErrorPaths, AnInterruptionNamesOnlyTheFilesUnderWay) {
    TempDir dir;
    samples::writeSample(samples::findSample("grey")->design, dir.file("ramp"));
    for (const char* name : {"huge1", "huge2"}) {
        dir.write(std::string(name) + ".hdr", "NCOLS 65536\nNROWS 32768\n");
        std::filesystem::resize_file(dir.write(std::string(name) + ".bil", ""), std::uintmax_t{1} << 31);
    }
    const std::string tool = GEOSPOT_TOOL_PATH;
    // The largest files are begun first, one on each of the two threads; the
    // signal comes once rows are being read, however loaded the machine.
    const std::string command = "'" + tool + "' convert -j 2 '" + dir.file("ramp.bil") + "' '" + dir.file("huge1.bil") +
                                "' '" + dir.file("huge2.bil") + "' --out-dir '" + dir.file("out") + "' 2>'" +
                                dir.file("err") + "' & pid=$!; while [ \"$(sed -n 's/^rchar: //p' /proc/$pid/io " +
                                "2>/dev/null || echo 0)\" -lt 16777216 ] && kill -0 $pid 2>/dev/null; do sleep 0.01; " +
                                "done; kill -INT $pid; wait $pid";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT) << "ends by the signal";
    const std::string err = readFile(dir.file("err"));
    EXPECT_EQ(err, "geospot: " + dir.file("huge1.bil") + ": interrupted; no output was written\n" + "geospot: " +
                       dir.file("huge2.bil") + ": interrupted; no output was written\n");
    EXPECT_EQ(listFolder(dir.file("out")), std::vector<std::string>{});
}

TEST(ErrorPaths, AnOutputFolderThatCannotBeWrittenFailsEachFile) {
    TempDir dir;
    samples::writeSample(samples::findSample("grey")->design, dir.file("ramp"));
    dir.write("plain-file", "not a folder");
    const ToolResult run = runTool({"convert", dir.file("ramp.bil"), "--out-dir", dir.file("plain-file/sub")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, dir.file("ramp.bil") + ": output " + dir.file("plain-file/sub/ramp.png") +
                                      " could not be written: Not a directory"))
        << run.err;

    const ToolResult single = runTool({"convert", dir.file("ramp.bil"), "-o", dir.file("plain-file/ramp.tif")});
    EXPECT_EQ(single.status, 1);
    EXPECT_TRUE(contains(single.err, "could not be written")) << single.err;
    EXPECT_EQ(readFile(dir.file("plain-file")), "not a folder");
}

// A folder the system will not make (as root too: /sys refuses new folders)
// is told with the cause of making it, not as a missing folder.
TEST(ErrorPaths, AnOutputFolderThatCannotBeMadeIsToldWhy) {
    TempDir dir;
    samples::writeSample(samples::findSample("grey")->design, dir.file("ramp"));
    const std::string folder = "/sys/geospot-test-" + std::to_string(::getpid());
    if (::mkdir(folder.c_str(), 0700) == 0) {
        ::rmdir(folder.c_str());
        GTEST_SKIP() << "this system lets " << folder << " be made";
    }
    const std::string cause = std::strerror(errno);
    const ToolResult run = runTool({"convert", dir.file("ramp.bil"), "--out-dir", folder + "/sub"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, dir.file("ramp.bil") + ": output " + folder + "/sub/ramp.png could not be written: " +
                                      cause))
        << run.err;
}

TEST(ErrorPaths, AnOutputThatIsAFolderIsLeftAlone) {
    TempDir dir;
    samples::writeSample(samples::findSample("grey")->design, dir.file("ramp"));
    std::filesystem::create_directory(dir.file("ramp.png"));
    const ToolResult run = runTool({"convert", dir.file("ramp.bil"), "-o", dir.file("ramp.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "could not be written: Is a directory")) << run.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("ramp.png")));
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"ramp.bil", "ramp.hdr", "ramp.png"}));
}

TEST(ErrorPaths, OneFailedFileDoesNotStopTheOthers) {
    TempDir dir;
    samples::writeSample(samples::findSample("grey")->design, dir.file("ramp"));
    writeFailingImage(dir);
    const ToolResult run =
        runTool({"convert", "-j", "2", dir.file("short.bil"), dir.file("ramp.bil"), "--out-dir", dir.file("out")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(listFolder(dir.file("out")), std::vector<std::string>{"ramp.png"});
    EXPECT_EQ(run.out, dir.file("ramp.bil") + " -> " + dir.file("out/ramp.png") + "\n");
}

TEST(ErrorPaths, DepthsTheOutputCannotHoldAreRefusedByName) {
    TempDir dir;
    dir.write("twelve.hdr", "NCOLS 4\nNROWS 2\nNBITS 12\n");
    dir.write("twelve.bil", std::string(12, 'q'));
    dir.write("deep.hdr", "NCOLS 4\nNROWS 2\nNBANDS 3\nNBITS 16\nBAND_RGB 123\n");
    dir.write("deep.bil", std::string(48, 'q'));
    const ToolResult run =
        runTool({"convert", dir.file("twelve.bil"), dir.file("deep.bil"), "--out-dir", dir.file("out")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, dir.file("twelve.bil") + ": NBITS 12 cannot be converted")) << run.err;
    EXPECT_TRUE(contains(run.err, dir.file("deep.bil") + ": NBITS 16 cannot be converted")) << run.err;
    EXPECT_EQ(listFolder(dir.file("out")), std::vector<std::string>{});
    // The delivered bytes can still be hashed.
    EXPECT_EQ(runTool({"checksum", dir.file("twelve.bil"), dir.file("deep.bil")}).status, 0);
}

TEST(ErrorPaths, AnImageTheModuleCannotOpenIsNamed) {
    TempDir dir;
    dir.write("odd.hdr", "NCOLS 4\nNROWS 2\nNBANDS 3\nBAND_RGB 2\n");  // no such band order
    dir.write("odd.bil", std::string(24, 'q'));
    const ToolResult run = runTool({"info", dir.file("odd.bil")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, dir.file("odd.bil") + ": the module could not open the image")) << run.err;
}

TEST(ErrorPaths, ImagesOfOtherBandCountsAreRefused) {
    TempDir dir;
    dir.write("two.hdr", "NCOLS 4\nNROWS 2\nNBANDS 2\n");
    dir.write("two.bil", std::string(16, 'q'));
    const std::vector<std::string> commands[] = {{"checksum", dir.file("two.bil")},
                                                 {"convert", dir.file("two.bil"), "--out-dir", dir.file("out")}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args.front());
        const ToolResult run = runTool(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, dir.file("two.bil") + ": has 2 bands")) << run.err;
    }
    const ToolResult info = runTool({"info", "--json", dir.file("two.bil")});
    EXPECT_EQ(info.status, 0) << "the module recognises it and tells its tags";
    EXPECT_TRUE(contains(info.out, "\"samplesPerPixel\":2")) << info.out;
    EXPECT_TRUE(contains(runTool({"info", dir.file("two.bil")}).out, "2 bands of 8 bits, no rows (the module delivers rows of 1 or 3 bands)"));
}

} // namespace
