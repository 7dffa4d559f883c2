// The command line of geospot: a command, its options and files.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "PixelModel.h"

namespace geospot_tool {

struct Options {
    std::string command;  // "module", "info", "convert", "checksum"; empty with --help or --version alone
    std::vector<std::string> files;
    std::string modulePath;  // empty: the module beside the program
    unsigned jobs = 0;       // 0: one per core
    bool help = false;
    bool version = false;
    bool json = false;                            // info
    std::string output;                           // convert -o
    std::string outDir;                           // convert --out-dir
    bool formatGiven = false;                     // convert --format
    bool sync = false;                            // convert --sync
    OutputFormat format = OutputFormat::png;
};

// A command line that cannot be carried out; command is the one it was for, if known.
struct UsageError : std::runtime_error {
    UsageError(const std::string& message, std::string forCommand)
        : std::runtime_error(message), command(std::move(forCommand)) {}
    std::string command;
};

Options parseCommandLine(int argc, const char* const* argv);  // throws UsageError

// The help of a command, or of geospot as a whole for an empty name.
const char* helpText(const std::string& command);

} // namespace geospot_tool
