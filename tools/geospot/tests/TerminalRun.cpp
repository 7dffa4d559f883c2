/*
 * Runs a program in a child process on a new pseudo-terminal and collects what it writes there.
 * The argument and environment arrays are built before the fork; the child then sets its processor
 * and standard input and calls exec. The parent reads the master side until it ends, killing the
 * child past the deadline, and reaps it last to learn its exit status or signal.
 */
#include "TerminalRun.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace tool_tests {

bool terminalsAvailable() {
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
    ::close(master);
    ::close(slave);
    return true;
}

namespace {

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void execTool(const std::vector<char*>& argv, const std::vector<char*>& envp, bool oneProcessor) {
    // The affinity mask outlives exec and passes to threads started later. When the current
    // processor cannot be told, -1 skips the step.
    const int cpu = oneProcessor ? ::sched_getcpu() : -1;
    if (cpu >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(static_cast<unsigned>(cpu), &one);
        ::sched_setaffinity(0, sizeof one, &one);
    }
    // Only standard input leaves the terminal; output and error stay on it.
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
    ::execve(GEOSPOT_TOOL_PATH, argv.data(), envp.data());
    ::_exit(127);
}

} // namespace

TerminalRun runToolOnTerminal(const std::vector<std::string>& args, const TerminalSettings& settings) {
    std::vector<std::string> words = {GEOSPOT_TOOL_PATH};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers reach into the strings of words, which must not change or grow before the
    // fork.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Made before the fork: the child may only exec. An entry given replaces
    // the inherited one of its name.
    std::vector<std::string> added = settings.environment;
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
        bool replaced = false;
        for (const std::string& a : added) {
            // The length takes in the '=', so "AB=1" compares three characters and replaces "AB=0"
            // but not "ABC=0".
            const std::size_t name = a.find('=') + 1;
            if (std::strncmp(*e, a.c_str(), name) == 0) replaced = true;
        }
        if (!replaced) envp.push_back(*e);
    }
    for (std::string& a : added) envp.push_back(a.data());
    envp.push_back(nullptr);

    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = settings.columns;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) execTool(argv, envp, settings.oneProcessor);

    TerminalRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(settings.timeoutSeconds);
    bool killed = false;
    char buf[65536];
    // Until the last holder of the terminal closes it, which Linux reports as EIO.
    for (;;) {
        pollfd p{master, POLLIN, 0};
        // Waits at most 100 ms, so that the deadline is also checked while the program is silent.
        const int ready = ::poll(&p, 1, 100);
        if (ready > 0) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) {
                run.transcript.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        if (ready < 0 && errno != EINTR) break;
        // The child is not reaped yet, so pid still names it. Reading goes on after the kill to
        // keep output already written.
        if (!killed && std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
    }
    ::close(master);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A run killed at the deadline keeps status -1 and gets signal 9; a failed exec gives status
    // 127.
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

} // namespace tool_tests
