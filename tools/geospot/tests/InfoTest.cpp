// geospot info and geospot module: what the module tells, in words and in JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleWriter.h"
#include "StandardSamples.h"
#include "TempDir.h"
#include "ToolRun.h"

using namespace tool_tests;
using testing_support::TempDir;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Info, JsonCarriesTheNineTagsOfEachSample) {
    struct Case {
        const char* kind;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"rgb", {"\"width\":160", "\"height\":120", "\"bitsPerSample\":8", "\"samplesPerPixel\":3",
                 "\"photometric\":2", "\"xResolution\":0.04", "\"yResolution\":0.04", "\"resolutionUnit\":3",
                 "\"resolutionUnitName\":\"centimetre\"", "\"colourMap\":\"none (RGB image)\""}},
        {"clr", {"\"samplesPerPixel\":1", "\"photometric\":3", "\"resolutionUnit\":2",
                 "\"colourMap\":\"palette of 256 colours\""}},
        {"grey", {"\"width\":256", "\"xResolution\":0.00390625", "\"resolutionUnit\":1",
                  "\"resolutionUnitName\":\"none\"", "\"colourMap\":\"grey ramp\""}},
        {"4bit", {"\"bitsPerSample\":4", "\"xResolution\":100", "\"yResolution\":100", "\"resolutionUnit\":2"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        samples::writeSample(samples::findSample(c.kind)->design, dir.file(c.kind));
        const ToolResult run = runTool({"info", "--json", dir.file(std::string(c.kind) + ".bil")});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("{\"file\":\"" + dir.file(std::string(c.kind) + ".bil") + "\",\"recognised\":true", 0),
                  0u)
            << run.out;
        EXPECT_EQ(run.out.back(), '\n');
        for (const std::string& part : c.parts) EXPECT_TRUE(contains(run.out, part)) << part << " in " << run.out;
    }
}

TEST(Info, TextNamesTheUnitInWordsAndKeepsTheOrderOfTheFiles) {
    TempDir dir;
    std::vector<std::string> args = {"info", "-j", "8"};
    for (const auto& s : samples::standardSamples()) {
        samples::writeSample(s.design, dir.file(s.name));
        args.push_back(dir.file(s.name + ".bil"));
    }
    dir.write("bad.bil", "x");
    args.insert(args.begin() + 3, dir.file("bad.bil"));
    const ToolResult run = runTool(args);
    EXPECT_EQ(run.status, 1);
    std::size_t at = 0;
    for (const auto& s : samples::standardSamples()) {
        const std::size_t next = run.out.find(dir.file(s.name + ".bil") + ": GeoSPOT image\n");
        ASSERT_NE(next, std::string::npos) << s.name;
        EXPECT_GE(next, at) << s.name << " out of order";
        at = next;
    }
    EXPECT_TRUE(contains(run.out, "  x resolution       0.04 pixels per centimetre\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "  resolution unit    inch (2)\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "  photometric        palette colour (3)\n")) << run.out;
    EXPECT_TRUE(contains(run.err, dir.file("bad.bil") + ": not a GeoSPOT image")) << run.err;
}

TEST(Info, JsonReportsAFileThatIsNotRecognised) {
    TempDir dir;
    dir.write("bad.bil", "x");
    const ToolResult run = runTool({"info", "--json", dir.file("bad.bil")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.out, "\"recognised\":false,\"error\":\"not a GeoSPOT image")) << run.out;
}

TEST(ModuleCommand, PrintsWhatTheModuleSaysOfItself) {
    const ToolResult run = runTool({"module"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* part : {"service      Rastrel Image File Service\n", "role         Rastrel Image File Reader\n",
                             "format       GeoSPOT\n", "description  GeoSPOT\n", "extensions   bil\n", "vendor       ",
                             "copyright    "}) {
        EXPECT_TRUE(contains(run.out, part)) << part << " in " << run.out;
    }
}

} // namespace
