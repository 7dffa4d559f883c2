// On a terminal, long work shows a progress bar on standard error; off a
// terminal nothing but results and errors is printed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgressBar.h"
#include "TempDir.h"
#include "ToolRun.h"

using namespace tool_tests;
using testing_support::TempDir;

namespace {

// 65536 x 32768 zero bytes in a sparse file: long enough to read for the bar to show.
std::string writeLongImage(const TempDir& dir) {
    dir.write("long.hdr", "NCOLS 65536\nNROWS 32768\n");
    const std::string pixels = dir.write("long.bil", "");
    std::filesystem::resize_file(pixels, std::uintmax_t{1} << 31);
    return pixels;
}

// A terminal to run the program on: the master side of a pseudo-terminal; -1 when there is none.
int openTerminal() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && (::grantpt(master) != 0 || ::unlockpt(master) != 0)) {
        ::close(master);
        return -1;
    }
    return master;
}

// What the program writes to the terminal on its standard error within the time given.
std::string terminalErrorOutput(int master, const std::vector<std::string>& args, std::chrono::milliseconds runFor) {
    const std::string slave = ::ptsname(master);
    const pid_t pid = startTool(args, "/dev/null", O_WRONLY, slave, O_RDWR | O_NOCTTY);

    std::string seen;
    const auto until = std::chrono::steady_clock::now() + runFor;
    char buf[4096];
    bool killed = false;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN) != 0) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) seen.append(buf, static_cast<std::size_t>(n));
        }
        if (!killed && std::chrono::steady_clock::now() >= until) {
            ::kill(pid, SIGTERM);
            killed = true;
        }
        int status = 0;
        if (killed && ::waitpid(pid, &status, WNOHANG) == pid) break;
    }
    ::close(master);
    return seen;
}

TEST(Progress, ABarShowsOnATerminalForLongWork) {
    const int terminal = openTerminal();
    if (terminal < 0) GTEST_SKIP() << "no pseudo-terminal here";
    TempDir dir;
    const std::string pixels = writeLongImage(dir);
    // A one-thread PNG at the highest level takes seconds for this image on any
    // machine, while a checksum may end before the first draw.
    const std::string seen = terminalErrorOutput(
        terminal, {"convert", "-j", "1", "--level", "9", pixels, "-o", dir.file("long.png")},
        std::chrono::milliseconds(2000));
    EXPECT_NE(seen.find("0/1 files"), std::string::npos) << seen;
    EXPECT_NE(seen.find("%"), std::string::npos) << seen;
    EXPECT_NE(seen.find("["), std::string::npos) << seen;
}

// Workers report rows out of order, and a count may pass its total: the bar
// neither goes back nor passes the whole.
TEST(Progress, AFilesShareNeverGoesBackNorPassesTheWhole) {
    geospot_tool::ProgressSlot slot;
    slot.set(3, 4);
    slot.set(1, 4);
    EXPECT_EQ(slot.value(), 750u);
    slot.set(5, 4);
    EXPECT_EQ(slot.value(), 1000u);
}

TEST(Progress, NothingButResultsOffATerminal) {
    TempDir dir;
    const std::string pixels = writeLongImage(dir);
    const ToolResult run = runTool({"checksum", pixels});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.size(), 16 + 2 + pixels.size() + 1) << run.out;
}

} // namespace
