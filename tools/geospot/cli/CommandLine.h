// The command line of geospot: a command, its options and files.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "ImageWriter.h"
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
    bool verbose = false;                         // info -v: the whole block
    bool stats = false;                           // info --stats
    bool palette = false;                         // info --palette
    std::string output;                           // convert -o; "-" for standard output
    std::string outDir;                           // convert --out-dir
    bool formatGiven = false;                     // convert --format
    bool sync = false;                            // convert --sync
    bool quiet = false;                           // convert -q
    bool progress = true;                         // the bar on a terminal; off with -q or --no-progress
    bool force = false;                           // convert, checksum: lifts the bound on work
    OutputFormat format = OutputFormat::png;
    EncodeSettings encode;                        // convert --compress, --level
};

// A command line that cannot be carried out; command is the one it was for, if known.
struct UsageError : std::runtime_error {
    UsageError(const std::string& message, std::string forCommand)
        : std::runtime_error(message), command(std::move(forCommand)) {}
    std::string command;
};

Options parseCommandLine(int argc, const char* const* argv);  // throws UsageError

// The help of a command, or of geospot as a whole for an empty name.
std::string helpText(const std::string& command);

} // namespace geospot_tool
