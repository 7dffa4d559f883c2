// Runs the built geospot program and collects what it printed and its exit status.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tool_tests {

struct ToolResult {
    int status = -1;  // the exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs geospot with these arguments; the module built beside it is its default.
ToolResult runTool(const std::vector<std::string>& args);

// Runs geospot as a user without privileges, for whom a file of mode 000
// cannot be read: the tests' own user when that is not root, else nobody
// (through setpriv). Nothing when neither can run the program, as when the
// build lies where nobody may not look.
std::optional<ToolResult> runToolUnprivileged(const std::vector<std::string>& args);

// Starts geospot with these arguments, its standard input from /dev/null and
// its standard output and error opened at these paths with these flags.
// Returns the child's process id.
int startTool(const std::vector<std::string>& args, const std::string& outPath, int outFlags,
              const std::string& errPath, int errFlags);

// The names in a folder, sorted.
std::vector<std::string> listFolder(const std::string& path);
std::string readFile(const std::string& path);

} // namespace tool_tests
