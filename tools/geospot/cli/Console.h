// The terminal shared by parallel jobs: results on standard output, errors on
// standard error, whole lines at a time, and a status line kept below them
// when standard error is a terminal and the command line lets it be drawn.
#pragma once

#include <mutex>
#include <string>

namespace geospot_tool {

class Console {
public:
    explicit Console(bool statusLine = true);
    // Whether a status line is drawn.
    bool interactive() const { return terminal; }
    void result(const std::string& text);  // text ends with a line feed
    void error(const std::string& text);
    // Replaces the status line; an empty text removes it.
    void status(const std::string& text);
    int columns() const;
    // The error of the first write or flush of standard output that failed, or 0.
    int outputError() const;
    // Flushes standard output; on a failure, says so on standard error. False then.
    bool finishOutput();

private:
    void clearStatusLocked();
    mutable std::mutex lock;
    int stdoutError = 0;
    bool terminal;
    bool statusShown = false;
    std::string lastStatus;
};

} // namespace geospot_tool
