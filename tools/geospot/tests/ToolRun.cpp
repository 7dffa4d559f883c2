/*
 * Runs the geospot program as a child process for the tests. Every start goes through one spawn
 * helper, which puts an optional launcher command in front of the program. The blocking runs send
 * output to files in a temporary folder, wait for the child, then read the files back, while
 * startTool hands back the process id at once and leaves the waiting to its caller.
 */
#include "ToolRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "TempDir.h"

extern char** environ;

namespace tool_tests {

namespace {

pid_t spawnWith(const std::vector<std::string>& launcher, const std::vector<std::string>& args,
                const std::string& outPath, int outFlags, const std::string& errPath, int errFlags) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), outFlags, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), errFlags, 0600);

    // With an empty launcher the program itself becomes argv.front(), the path that is spawned;
    // otherwise the launcher is spawned and gets the program and its arguments as its own.
    std::vector<std::string> argv = launcher;
    argv.push_back(GEOSPOT_TOOL_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    // These pointers reach into argv's strings, so argv must not change from here until the spawn.
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn does not search PATH, so a launcher must start with a path; it returns the error
    // number instead of setting errno.
    const int spawned = posix_spawn(&pid, argv.front().c_str(), &actions, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot run " + argv.front());
    return pid;
}

ToolResult runWith(const std::vector<std::string>& launcher, const std::vector<std::string>& args) {
    // Files rather than pipes: a child that prints much cannot block on a full pipe while the
    // parent waits.
    testing_support::TempDir capture;
    const std::string outPath = capture.file("stdout"), errPath = capture.file("stderr");
    const int created = O_WRONLY | O_CREAT | O_TRUNC;
    const pid_t pid = spawnWith(launcher, args, outPath, created, errPath, created);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    ToolResult result;
    // A child ended by a signal has no exit status and gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

} // namespace

int startTool(const std::vector<std::string>& args, const std::string& outPath, int outFlags,
              const std::string& errPath, int errFlags) {
    return spawnWith({}, args, outPath, outFlags, errPath, errFlags);
}

ToolResult runTool(const std::vector<std::string>& args) { return runWith({}, args); }

std::optional<ToolResult> runToolUnprivileged(const std::vector<std::string>& args) {
    if (::geteuid() != 0) return runTool(args);
    const char* setpriv = "/usr/bin/setpriv";
    if (::access(setpriv, X_OK) != 0) return std::nullopt;
    // Clearing the groups matters because root's supplementary groups would otherwise outlive the
    // change of user.
    const std::vector<std::string> asNobody = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    // Nobody may be unable to reach the build (a checkout in a private folder):
    // loading the module shows it can run the tool and the module alike.
    if (runWith(asNobody, {"module"}).status != 0) return std::nullopt;
    return runWith(asNobody, args);
}

std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename().string());
    // A directory iterator's order is unspecified, so sorting makes listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace tool_tests
