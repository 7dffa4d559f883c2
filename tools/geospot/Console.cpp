/*
 * Sends results to stdout, and errors and a one-line progress status to stderr, without letting
 * them run into each other on a terminal. Both result and error take the lock, wipe a status that
 * is on screen, write their text and then put the remembered status back.
 */
#include "Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace geospot_tool {

Console::Console() : terminal(::isatty(STDERR_FILENO) == 1) {}

// Falls back to 80 when stderr is no terminal or reports a width of zero.
int Console::columns() const {
    struct winsize ws {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

// The caller must hold the lock.
void Console::clearStatusLocked() {
    if (!statusShown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    statusShown = false;
}

void Console::result(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    clearStatusLocked();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (!lastStatus.empty()) {
        std::fputs(lastStatus.c_str(), stderr);
        std::fflush(stderr);
        statusShown = true;
    }
}

void Console::error(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    clearStatusLocked();
    // Earlier results leave the stdout buffer first, so on a shared terminal they appear above
    // this error.
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (!lastStatus.empty()) {
        std::fputs(lastStatus.c_str(), stderr);
        statusShown = true;
    }
    std::fflush(stderr);
}

void Console::status(const std::string& text) {
    // Without a terminal lastStatus stays empty, so result and error restore nothing either.
    if (!terminal) return;
    std::lock_guard<std::mutex> guard(lock);
    clearStatusLocked();
    lastStatus = text;
    if (!text.empty()) {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        statusShown = true;
    }
}

} // namespace geospot_tool
