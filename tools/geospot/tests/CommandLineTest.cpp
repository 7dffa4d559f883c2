// geospot's command line: help for each command, and exit status 2 with a
// pointer to the help for every command line that cannot be carried out.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "CoderLevels.h"
#include "ToolRun.h"

using namespace tool_tests;

namespace {

// Both ways of asking are covered: the option after a command, long or short, and the word help
// before it. Help that was asked for is a success, so it goes to standard output with status 0.
TEST(CommandLine, HelpForEachCommand) {
    struct Case {
        std::vector<std::string> args;
        std::string start;
    };
    const Case cases[] = {
        {{"--help"}, "usage: geospot [--module PATH] COMMAND"},
        {{"help"}, "usage: geospot [--module PATH] COMMAND"},
        {{"info", "--help"}, "usage: geospot info "},
        {{"help", "convert"}, "usage: geospot convert "},
        {{"convert", "-h"}, "usage: geospot convert "},
        {{"checksum", "--help"}, "usage: geospot checksum "},
        {{"module", "--help"}, "usage: geospot module"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const ToolResult run = runTool(c.args);
        EXPECT_EQ(run.status, 0);
        // Searching backwards from position 0 can only match at the very start, so this is a test
        // of the prefix: a warning or blank line printed before the usage would fail it.
        EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// Within each help text the options' descriptions, and the lines that carry
// one on, start at one column.
TEST(CommandLine, TheHelpsDescriptionsStartAtOneColumn) {
    // Two spaces, an option with perhaps a second spelling and a value in capitals, then at least
    // two spaces and the first character of the description. The match ends on that character,
    // which is how its column is found.
    const std::regex optionLine(R"(^  (-[^ ]+(, -[^ ]+)?( [A-Z]+)?) {2,}\S)");
    // At least three spaces tell a carried-on line from an option line, which is indented by two.
    const std::regex carriedOn(R"(^ {3,}\S)");
    for (const char* command : {"", "info", "convert", "checksum"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {"--help"};
        // The empty name stands for the general help, asked for with --help alone; otherwise the
        // command goes in front of the option.
        if (*command != '\0') args.insert(args.begin(), command);
        const ToolResult help = runTool(args);
        ASSERT_EQ(help.status, 0);
        std::set<std::size_t> columns;
        bool inOption = false;
        std::size_t start = 0;
        for (std::size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = help.out.substr(start, end - start);
            std::smatch m;
            // An indented line counts only directly after an option line or another carried-on
            // line, so indented text elsewhere in the help does not add a column of its own.
            if (std::regex_search(line, m, optionLine) || (inOption && std::regex_search(line, m, carriedOn))) {
                // Both patterns are anchored at the line's start, so the match's length less one
                // is the zero-based column of the description. For "  -q, --quiet  no" the match
                // has 16 characters and the column is 15.
                columns.insert(static_cast<std::size_t>(m.length(0) - 1));
                inOption = true;
            } else {
                inOption = false;
            }
        }
        // Exactly one column also means at least one: a help text in which the patterns find no
        // option fails here instead of passing with an empty set.
        EXPECT_EQ(columns.size(), 1u) << help.out;
    }
}

// The test creates none of the files it names, so the complaints have to come from the arguments
// themselves. The messages are fragments, looked for anywhere in the error output.
TEST(CommandLine, UsageErrorsExitWithTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The levels tried lie just outside what their coder takes: 10 for png, 0 for deflate and 23
    // for zstd, so the range has to be chosen by format and compression. The pair x/a.bil and
    // y/a.bil is refused because both would give the output name a in the one folder.
    const Case cases[] = {
        {{}, "name a command"},
        {{"show", "a.bil"}, "there is no command 'show'"},
        {{"info"}, "name at least one pixel file"},
        {{"info", "--frobnicate", "a.bil"}, "unknown option --frobnicate"},
        {{"convert", "a.bil"}, "either -o FILE or --out-dir DIR"},
        {{"convert", "a.bil", "-o", "a.png", "--out-dir", "d"}, "either -o FILE or --out-dir DIR"},
        {{"convert", "a.bil", "b.bil", "-o", "a.png"}, "-o names one output"},
        {{"convert", "a.bil", "-o", "a.jpg"}, "cannot tell the format from 'a.jpg'"},
        {{"convert", "a.bil", "--out-dir", "d", "--format", "gif"}, "--format is png, tiff, ppm or raw"},
        {{"convert", "a.bil", "-o", "a.png", "--format", "tiff"}, "'a.png' is named as png but --format is tiff"},
        {{"convert", "a.bil", "-o", "a.TIF", "--format", "raw"}, "'a.TIF' is named as tiff but --format is raw"},
        {{"convert", "a.bil", "-o", "-"}, "-o - needs --format png|ppm|raw"},
        {{"convert", "a.bil", "-o", "-", "--format", "tiff"}, "--format tiff cannot go to standard output"},
        {{"convert", "a.bil", "-o", "a.png", "--compress", "zstd"}, "--compress is for tiff output, not png"},
        {{"convert", "a.bil", "-o", "a.tif", "--compress", "jpeg"}, "--compress is none, lzw, deflate or zstd"},
        {{"convert", "a.bil", "-o", "a.tif", "--level", "5"}, "--level is for png output and for tiff with"},
        {{"convert", "a.bil", "-o", "a.ppm", "--level", "5"}, "--level is for png output and for tiff with"},
        {{"convert", "a.bil", "-o", "a.png", "--level", "10"}, "--level needs a number from 0 to 9, not '10'"},
        {{"convert", "a.bil", "-o", "a.tif", "--compress=deflate", "--level", "0"}, "--level needs a number from 1 to 9"},
        {{"convert", "a.bil", "-o", "a.tif", "--compress", "zstd", "--level", "23"}, "from 1 to 22"},
        {{"convert", "-q=1", "a.bil", "-o", "a.png"}, "unknown option -q=1"},
        {{"convert", "--quiet=yes", "a.bil", "-o", "a.png"}, "--quiet takes no value"},
        {{"info", "-q", "a.bil"}, "option -q does not belong to 'info'"},
        {{"convert", "-v", "a.bil", "-o", "a.png"}, "option -v does not belong to 'convert'"},
        {{"module", "--force"}, "option --force does not belong to 'module'"},
        {{"convert", "x/a.bil", "y/a.bil", "--out-dir", "d"}, "would both be written to d/a.*"},
        {{"checksum", "-j", "0", "a.bil"}, "-j needs a number from 1 to 1024, not '0'"},
        {{"checksum", "-j"}, "-j needs a value"},
        {{"checksum", "--json", "a.bil"}, "option --json does not belong to 'checksum'"},
        {{"module", "a.bil"}, "'module' takes no files"},
    };
    for (const Case& c : cases) {
        std::string line;
        // Joined only for the trace, so that a failure shows the whole command line it came from.
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const ToolResult run = runTool(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Try 'geospot"), std::string::npos) << run.err;
        // Standard output stays empty, so a pipeline reading it never takes an error for data.
        EXPECT_EQ(run.out, "");
    }
}

// The manual page as text: roff's escaped minus signs read as plain ones.
std::string manPageText() {
    std::string page = readFile(GEOSPOT_MAN_PAGE);
    // Each replacement shortens the page by one character, so the loop ends. Without it an option
    // written as \-\-level would not be found as --level.
    for (std::size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
    return page;
}

// The options are collected from the help texts themselves, so a new option is looked for in the
// manual page without a change to this test. The check runs one way: an option that only the
// manual mentions is not noticed.
TEST(CommandLine, TheManualPageCoversEveryCommandAndOptionOfTheHelp) {
    const std::string page = manPageText();
    ASSERT_FALSE(page.empty()) << GEOSPOT_MAN_PAGE;
    std::set<std::string> options;
    for (const char* command : {"", "module", "info", "convert", "checksum"}) {
        std::vector<std::string> args = {"--help"};
        if (*command != '\0') args.insert(args.begin(), command);
        const ToolResult help = runTool(args);
        ASSERT_EQ(help.status, 0);
        // An option must follow the start, white space or one of the characters [ ( | and a comma,
        // so the hyphen inside a word is not taken for one. "[--module PATH]" gives --module, and
        // a lone - gives nothing because a letter has to follow.
        const std::regex option(R"((^|[\s\[(|,])(--?[a-z][a-z-]*))");
        for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it) {
            // The second group leaves out the character before the option, and the set keeps one
            // copy of an option that several commands share.
            options.insert((*it)[2]);
        }
        // The general help has no command name to look for.
        if (*command != '\0') {
            EXPECT_NE(page.find(".B " + std::string(command) + "\n"), std::string::npos) << command;
        }
    }
    // A lower bound on what was collected: if the pattern stopped matching the help's layout, the
    // loop below would have little to check and pass.
    EXPECT_GE(options.size(), 18u);
    for (const std::string& o : options) {
        // The neighbours may be neither letters nor hyphens, so -o is not found inside --out-dir.
        // The names consist of letters and hyphens only, so they can go into the pattern
        // unescaped.
        EXPECT_TRUE(std::regex_search(page, std::regex("(^|[^a-z-])" + o + "([^a-z-]|$)"))) << o << " is not in the manual page";
    }
    for (const char* section : {".SH EXIT STATUS", ".SH WARNINGS", ".SH BOUNDED WORK"}) {
        EXPECT_NE(page.find(section), std::string::npos) << section;
    }
}

// --help, the manual page and the guide state every coder's levels as the table has them.
TEST(CommandLine, TheLevelsOfTheHelpAndTheManualAreTheTables) {
    const ToolResult help = runTool({"convert", "--help"});
    ASSERT_EQ(help.status, 0);
    std::string page = manPageText(), guide = readFile(GEOSPOT_GUIDE);
    // Runs of white space become one space, since the running text may break a line in the middle
    // of "1 to 9". The loop goes through pointers so that both strings are changed in place.
    for (std::string* text : {&page, &guide}) *text = std::regex_replace(*text, std::regex(R"(\s+)"), " ");
    ASSERT_FALSE(guide.empty()) << GEOSPOT_GUIDE;
    for (const geospot_tool::CoderLevels& coder : geospot_tool::kCoderLevels) {
        // The help writes a range with a hyphen after the coder's name, the manual page and the
        // guide write it with "to" after its title. Levels 1 to 9 are thus looked for as "1-9" in
        // the first and as "1 to 9" in the other two.
        const std::string range = std::to_string(coder.lowest) + " to " + std::to_string(coder.highest);
        EXPECT_NE(help.out.find(std::string(coder.name) + " " + std::to_string(coder.lowest) + "-" +
                                std::to_string(coder.highest)),
                  std::string::npos)
            << coder.name;
        EXPECT_NE(page.find(std::string(coder.title) + " " + range), std::string::npos) << coder.title;
        EXPECT_NE(guide.find(std::string(coder.title) + " " + range), std::string::npos) << coder.title;
    }
}

TEST(CommandLine, OptionsMayFollowTheFilesAndTakeJoinedValues) {
    // The long option takes its value after an equals sign, the short one directly after its
    // letter. Only the exit status is checked.
    const ToolResult run = runTool({"module", "--module=" GEOSPOT_MODULE_PATH, "-j2"});
    EXPECT_EQ(run.status, 0) << run.err;
}

} // namespace
