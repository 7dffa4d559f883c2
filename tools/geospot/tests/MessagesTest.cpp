// What geospot says of an image beyond its pixels: a header or palette file
// that cannot be read is named with the reason; info, in words and in JSON,
// tells whether rows are delivered, calls a grey image grey and shows how
// its samples are stored.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SampleDesign.h"
#include "SampleWriter.h"
#include "StandardSamples.h"
#include "TempDir.h"
#include "ToolRun.h"

using namespace tool_tests;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A folder a user without privileges may look into.
void openToAll(const TempDir& dir) { ::chmod(dir.path().c_str(), 0755); }

TEST(Messages, AHeaderThatCannotBeReadIsToldWithTheReason) {
    TempDir dir;
    openToAll(dir);
    // The header is valid and the 8 bytes match its 4 x 2 pixels, so the permission is the only
    // reason left for the refusal.
    dir.write("locked.hdr", "NCOLS 4\nNROWS 2\n");
    dir.write("locked.bil", std::string(8, 'x'));
    // Mode 0 does not stop root, who may read the file all the same. That is why the tool is run
    // as a user without privileges, and why the test is skipped where there is none.
    ASSERT_EQ(::chmod(dir.file("locked.hdr").c_str(), 0), 0);
    const auto run = runToolUnprivileged({"info", dir.file("locked.bil")});
    if (!run) GTEST_SKIP() << "no user without privileges can run the built geospot here";
    EXPECT_EQ(run->status, 1);
    EXPECT_TRUE(contains(run->err, dir.file("locked.bil") + ": not a GeoSPOT image (its header " +
                                       dir.file("locked.hdr") + " cannot be read: Permission denied)"))
        << run->err;
}

// A palette file that is there but cannot be read gives way to the grey
// ramp, or to the .pal, as the module has it; the warning names it and says why.
TEST(Messages, APaletteFileThatCannotBeReadIsWarnedAbout) {
    TempDir dir;
    openToAll(dir);
    const samples::SampleDesign design = samples::findSample("grey")->design;
    const std::string palette = samples::paletteText(samples::paletteOf(samples::findSample("clr")->design));
    struct Case {
        const char* name;
        std::string why;
        bool withPal;  // a readable .pal beside it
    };
    // The name decides what is put in place of the .clr, so a renamed case needs the conditions in
    // the loop changed with it. Both names that begin with "fifo" get a FIFO.
    const Case cases[] = {
        {"fifo", "it is a FIFO", false},
        {"folder", "it is a folder", false},
        {"device", "it is a character device", false},
        {"loop", "Too many levels of symbolic links", false},
        {"fifoBesidePal", "it is a FIFO", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // The grey sample comes without a palette file, which leaves the .clr name free; mkfifo
        // fails on a name that is already taken.
        samples::writeSample(design, dir.file(name));
        const std::string clr = dir.file(name + ".clr");
        if (name.rfind("fifo", 0) == 0) {
            // Opening a FIFO for reading waits until somebody writes to it. Nobody does here, so a
            // tool that simply opened the palette would hang and never reach the warning.
            ASSERT_EQ(::mkfifo(clr.c_str(), 0644), 0);
        }
        if (name == "folder") fs::create_directory(clr);
        // The link is followed, so the reason must name the device behind it and not the link.
        if (name == "device") fs::create_symlink("/dev/null", clr);
        // A link to itself can never be resolved, so the system's own error text is the reason
        // expected here.
        if (name == "loop") fs::create_symlink(clr, clr);
        if (c.withPal) dir.write(name + ".pal", palette);
        const std::string file = dir.file(name + ".bil");
        // The end of the warning tells what takes the place of the palette: the .pal where one is
        // there, else the grey ramp.
        const std::string then = c.withPal ? dir.file(name + ".pal") + " is read instead" : "the grey ramp is used instead";
        const std::string warning = "geospot: " + file + ": warning: its palette file " + clr + " cannot be read (" +
                                    c.why + "); " + then + "\n";
        for (const std::vector<std::string>& args : {std::vector<std::string>{"info", file}, {"checksum", file}}) {
            const ToolResult run = runTool(args);
            EXPECT_EQ(run.status, 0) << run.err;
            // Equality, not a search: the warning comes once and nothing else is on standard
            // error.
            EXPECT_EQ(run.err, warning) << args.front();
        }
        const ToolResult text = runTool({"info", file});
        const ToolResult json = runTool({"info", "--json", file});
        // With a .pal the report names the file that was read. Without one it names the .clr that
        // was passed over, in JSON under a key of its own, so that it is not taken for the palette
        // in use.
        if (c.withPal) {
            EXPECT_TRUE(contains(text.out, "palette colour from " + dir.file(name + ".pal"))) << text.out;
            EXPECT_TRUE(contains(json.out, "\"paletteFile\":\"" + dir.file(name + ".pal") + "\"")) << json.out;
        } else {
            EXPECT_TRUE(contains(text.out, "grey ramp (" + clr + " ignored: it cannot be read: " + c.why + ")")) << text.out;
            EXPECT_TRUE(contains(json.out, "\"ignoredPaletteFile\":\"" + clr + "\"")) << json.out;
        }
    }
    // Mode 000: only a user without privileges is kept out.
    samples::writeSample(design, dir.file("locked"));
    // The palette itself is complete, the same text that serves as a readable .pal above, so only
    // the mode can cause the warning.
    dir.write("locked.clr", palette);
    ASSERT_EQ(::chmod(dir.file("locked.clr").c_str(), 0), 0);
    const auto locked = runToolUnprivileged({"info", dir.file("locked.bil")});
    // The cases above have run by now; only the check that needs another user is left out.
    if (!locked) GTEST_SKIP() << "no user without privileges can run the built geospot here";
    EXPECT_EQ(locked->status, 0) << locked->err;
    EXPECT_EQ(locked->err, "geospot: " + dir.file("locked.bil") + ": warning: its palette file " +
                               dir.file("locked.clr") + " cannot be read (Permission denied); the grey ramp is used "
                                                        "instead\n");
}

// info names the colour as the conversion takes it, says whether the module
// delivers rows, and shows the samples' type and byte order.
TEST(Messages, InfoTellsWhatThePixelsAre) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string header;
        // Size of the .bil, worked out from the header: 8 x 2 pixels of 1 bit are one byte a row,
        // so 2 bytes, and 2 x 2 pixels of 32 bits are 16.
        std::size_t bytes;
        bool greyRampPaletteFile;
        std::string line;                // in the one-line report, after "NAME.bil: "
        std::vector<std::string> block;  // lines of -v
        std::vector<std::string> json;
    };
    // The grey1 and darkGreys cases share one header, and only the palette file turns the answer
    // from grey into palette colour. In grey8 the number stays 3, as the module answers, while the
    // name beside it says grey. The lines stop before the resolution or the palette path, which
    // are not under test here.
    const Case cases[] = {
        {"grey8", "NCOLS 4\nNROWS 2\n", 8, false, "4 x 2, 1 band of 8 bits, grey ramp (no palette file), ",
         {"  photometric        grey (the module answers palette colour, 3)\n",
          "  pixel type         unsigned integer\n"},
         {"\"photometric\":3", "\"photometricName\":\"grey\"", "\"rowsDelivered\":true", "\"pixelType\":\"unsigned\"",
          "\"byteOrder\":\"little\""}},
        {"grey1", "NCOLS 8\nNROWS 2\nNBITS 1\n", 2, false, "8 x 2, 1 band of 1 bit, grey ramp (no palette file), ",
         {"  photometric        grey (the module answers palette colour, 3)\n"},
         {"\"photometricName\":\"grey\"", "\"rowsDelivered\":true"}},
        {"darkGreys", "NCOLS 8\nNROWS 2\nNBITS 1\n", 2, true, "8 x 2, 1 band of 1 bit, palette colour from ",
         {"  photometric        palette colour (3)\n"}, {"\"photometricName\":\"palette colour\""}},
        {"signed", "NCOLS 2\nNROWS 2\nNBITS 16\nPIXELTYPE SIGNEDINT\nBYTEORDER M\n", 8, false,
         "2 x 2, 1 band of 16 bits (signed integers, most significant byte first), grey ramp (no palette file), ",
         {"  pixel type         signed integer (PIXELTYPE SIGNEDINT)\n",
          "  byte order         most significant byte first (BYTEORDER M)\n"},
         {"\"pixelType\":\"signed\"", "\"byteOrder\":\"big\"", "\"photometricName\":\"grey\""}},
        {"float", "NCOLS 2\nNROWS 2\nNBITS 32\nPIXELTYPE FLOAT\n", 16, false,
         "2 x 2, 1 band of 32 bits (floating point), grey ramp (no palette file), ",
         {"  pixel type         floating point (PIXELTYPE FLOAT)\n",
          "  byte order         least significant byte first\n"},
         {"\"pixelType\":\"float\"", "\"byteOrder\":\"little\""}},
        {"rgb", "NCOLS 2\nNROWS 2\nNBANDS 3\nBAND_RGB 123\n", 12, false, "2 x 2, 3 bands of 8 bits, RGB, ",
         {"  photometric        RGB (2)\n"}, {"\"photometricName\":\"RGB\"", "\"rowsDelivered\":true"}},
        {"rgbNoRows", "NCOLS 2\nNROWS 0\nNBANDS 3\nBAND_RGB 123\n", 0, false, "2 x 0, 3 bands of 8 bits, RGB, ",
         {"  rows               none (NROWS 0)\n"},
         {"\"rowsDelivered\":false", "\"rowsNote\":\"NROWS 0\""}},
        {"twoBands", "NCOLS 2\nNROWS 2\nNBANDS 2\n", 8, false,
         "2 x 2, 2 bands of 8 bits, no rows (the module delivers rows of 1 or 3 bands), ",
         {"  rows               none (the module delivers rows of 1 or 3 bands)\n"},
         {"\"rowsDelivered\":false", "\"rowsNote\":\"the module delivers rows of 1 or 3 bands\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        dir.write(name + ".hdr", c.header);
        dir.write(name + ".bil", std::string(c.bytes, '\x01'));
        if (c.greyRampPaletteFile) dir.write(name + ".clr", samples::paletteText(samples::greyRamp()));
        const std::string file = dir.file(name + ".bil");
        const ToolResult line = runTool({"info", file});
        // An image without rows to deliver, because it has NROWS 0 or two bands, is still
        // described with success, and the next check wants no warning for it either.
        ASSERT_EQ(line.status, 0) << line.err;
        EXPECT_EQ(line.err, "");
        // The file name is part of the search, which ties the expected text to the start of the
        // report.
        EXPECT_TRUE(contains(line.out, file + ": " + c.line)) << line.out;
        const ToolResult block = runTool({"info", "-v", file});
        for (const std::string& part : c.block) EXPECT_TRUE(contains(block.out, part)) << part << " in " << block.out;
        const ToolResult json = runTool({"info", "--json", file});
        for (const std::string& part : c.json) EXPECT_TRUE(contains(json.out, part)) << part << " in " << json.out;
    }
}

// Header values the hosts do not know are read as the default, and said so.
TEST(Messages, UnknownSampleKeywordsAreWarnedAbout) {
    TempDir dir;
    // Both unknown values stand in one header, so the first must not keep the second from being
    // told. At 16 bits the byte order matters to the samples, and 2 x 2 of them fill the 8 bytes
    // written below.
    dir.write("odd.hdr", "NCOLS 2\nNROWS 2\nNBITS 16\nPIXELTYPE COMPLEX\nBYTEORDER X\n");
    dir.write("odd.bil", std::string(8, '\x01'));
    const ToolResult run = runTool({"info", dir.file("odd.bil")});
    // An unknown value is no failure: the image is read with the default and the status stays 0.
    EXPECT_EQ(run.status, 0) << run.err;
    // The two warnings are searched for separately, so their order is left open. Each must name
    // the value found, the values known and the default taken instead.
    EXPECT_TRUE(contains(run.err, "its header says PIXELTYPE COMPLEX, which is none of UNSIGNEDINT, SIGNEDINT and "
                                  "FLOAT: the samples are read as unsigned integers"))
        << run.err;
    EXPECT_TRUE(contains(run.err, "its header says BYTEORDER X, which is none of I, LSBFIRST, M and MSBFIRST: the "
                                  "samples are read least significant byte first"))
        << run.err;
}

} // namespace
