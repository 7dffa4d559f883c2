/*
 * Writes results to standard output and errors to standard error under one mutex, so that the
 * texts of parallel jobs do not mix. A result or an error first erases the status line, then draws
 * it again from lastStatus, which stays empty unless a status line is allowed. The first failure
 * of standard output is kept in stdoutError; from then on results are dropped, and finishOutput
 * tells of it at the end.
 */
#include "Console.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Interrupt.h"

namespace geospot_tool {

Console::Console(bool statusLine) : terminal(statusLine && ::isatty(STDERR_FILENO) == 1) {}

int Console::columns() const {
    struct winsize ws {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

// The caller holds the lock: std::mutex is not recursive, so taking it here again would be an
// error.
void Console::clearStatusLocked() {
    if (!statusShown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    statusShown = false;
}

void Console::result(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    clearStatusLocked();
    if (stdoutError == 0 &&
        (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)) {
        // 0 means no error, so EIO stands in where the library set no errno.
        stdoutError = errno != 0 ? errno : EIO;
    }
    if (!lastStatus.empty()) {
        std::fputs(lastStatus.c_str(), stderr);
        std::fflush(stderr);
        statusShown = true;
    }
}

void Console::error(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    clearStatusLocked();
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (!lastStatus.empty()) {
        std::fputs(lastStatus.c_str(), stderr);
        statusShown = true;
    }
    std::fflush(stderr);
}

int Console::outputError() const {
    std::lock_guard<std::mutex> guard(lock);
    return stdoutError;
}

bool Console::finishOutput() {
    std::lock_guard<std::mutex> guard(lock);
    if (stdoutError == 0) {
        // A flush that fails without setting errno would otherwise report the value left by some
        // earlier call.
        errno = 0;
        if (std::fflush(stdout) != 0) {
            stdoutError = errno != 0 ? errno : EIO;
        } else if (std::ferror(stdout)) {
            // An image written to standard output failed, and its writer told
            // the cause with the file's name: a failure, but no news.
            return false;
        }
    }
    if (stdoutError == 0) return true;
    // The reader has gone: nobody to tell, and SIGPIPE ends us.
    if (stdoutError == EPIPE || interruptSignal() == SIGPIPE) return false;
    clearStatusLocked();
    const std::string text = std::string("geospot: standard output could not be written: ") + std::strerror(stdoutError) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    return false;
}

void Console::status(const std::string& text) {
    if (!terminal) return;
    std::lock_guard<std::mutex> guard(lock);
    clearStatusLocked();
    // Kept even when empty: that is what stops result and error from drawing a removed line again.
    lastStatus = text;
    if (!text.empty()) {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        statusShown = true;
    }
}

} // namespace geospot_tool
