// Runs the built geospot program on a pseudo-terminal, as at an interactive
// shell: standard output and error both go to the terminal, whose whole
// transcript is kept.
#pragma once

#include <string>
#include <vector>

namespace tool_tests {

struct TerminalRun {
    int status = -1;        // the exit status, or -1 when it did not exit normally
    int signal = 0;         // the signal that ended it, if one did
    std::string transcript; // everything written to the terminal, as written
};

struct TerminalSettings {
    unsigned short columns = 80;
    // Confines the program to one processor, so that its workers share it as
    // they would a busy machine and the run weighs lightly on this one.
    bool oneProcessor = false;
    // NAME=VALUE entries added to the program's environment.
    std::vector<std::string> environment;
    int timeoutSeconds = 300;  // then the program is killed
};

// False when this system gives no pseudo-terminal.
bool terminalsAvailable();

TerminalRun runToolOnTerminal(const std::vector<std::string>& args, const TerminalSettings& settings = {});

} // namespace tool_tests
