/*
 * Turns the argument list into an Options value, or throws UsageError with a message and the
 * command it concerns. One pass over the arguments collects the command, files and options in
 * whatever order they come; rules that depend on several of them are checked afterwards, when
 * everything is known. Options limited to certain commands are noted during the pass and compared
 * with a table, and convert has further checks that settle the output format before compression
 * and level are judged. The help texts are kept here too and must be changed together with the
 * parser.
 */
#include "CommandLine.h"

#include "CoderLevels.h"

#include <cerrno>
#include <cstdlib>

namespace geospot_tool {

namespace {

// The word help is not in this list; parseCommandLine() handles it before looking here.
const char* const kCommands[] = {"module", "info", "convert", "checksum"};

// The comparison is exact, so Info or inf is not taken for info.
bool isCommand(const std::string& name) {
    for (const char* c : kCommands) {
        if (name == c) return true;
    }
    return false;
}

// A whole number from low to high, or a usage error naming the option.
int parseNumber(const std::string& text, const std::string& option, long low, long high, const std::string& command) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    // Base 10 is fixed, so 010 means ten, not eight.
    const long n = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test because strtol stops at its terminator, just as after a
    // complete number. The test of *end refuses 4x, and errno catches digits too long for a long.
    if (text.empty() || *end != '\0' || errno != 0 || n < low || n > high) {
        throw UsageError(option + " needs a number from " + std::to_string(low) + " to " + std::to_string(high) +
                             ", not '" + text + "'",
                         command);
    }
    // The cast loses nothing as long as callers give bounds that fit an int.
    return static_cast<int>(n);
}

// Names must be in lower case. On false, c keeps its former value, and the caller reports the
// error.
bool parseCompression(const std::string& text, TiffCompression& c) {
    if (text == "none") c = TiffCompression::none;
    else if (text == "lzw") c = TiffCompression::lzw;
    else if (text == "deflate") c = TiffCompression::deflate;
    else if (text == "zstd") c = TiffCompression::zstd;
    else return false;
    return true;
}

// The commands an option belongs to, for the options that do not belong to all.
struct CommandOption {
    // One spelling stands for an option and its alias: --verbose is recorded as -v and --output as
    // -o, so the table needs a single entry for both.
    const char* option;
    const char* commands;  // space-separated
};
// An option missing from this table is accepted by every command, so a new option meant for some
// commands needs an entry here as well as a push to commandOnly.
const CommandOption kCommandOptions[] = {
    {"--json", "info"},        {"-v", "info"},         {"--stats", "info"},      {"--palette", "info"},
    {"-o", "convert"},         {"--out-dir", "convert"}, {"--format", "convert"}, {"--sync", "convert"},
    {"-q", "convert"},         {"--compress", "convert"}, {"--level", "convert"}, {"--force", "convert checksum info"},
    {"--no-progress", "convert checksum info"},
};

bool belongsTo(const std::string& option, const std::string& command) {
    for (const CommandOption& o : kCommandOptions) {
        if (option != o.option) continue;
        // The added spaces make the search match whole words: " info " is found in " convert
        // checksum info ", while a command name that is just part of a listed one would not be.
        const std::string commands = std::string(" ") + o.commands + " ";
        return commands.find(" " + command + " ") != std::string::npos;
    }
    // Options without an entry, such as --module and -j, belong to all commands.
    return true;
}

// This runs after the last argument has been read, since --format, --compress and --level may come
// before or after the output they depend on.
void checkConvert(Options& o, bool compressGiven, const std::string& levelText) {
    const std::string c = "convert";
    // The two emptiness tests are equal when neither output is given and also when both are, so
    // one comparison refuses both cases.
    if (o.output.empty() == o.outDir.empty())
        throw UsageError("name the output with either -o FILE or --out-dir DIR", c);
    // With a single output name, several inputs would all be written to the same place.
    if (!o.output.empty() && o.files.size() > 1)
        throw UsageError("-o names one output; for several files use --out-dir DIR", c);
    if (AtomicOutputFile::isStandardOutput(o.output)) {
        // Standard output has no file name to take a format from, and the default is not assumed.
        if (!o.formatGiven) throw UsageError("-o - needs --format png|ppm|raw", c);
        if (!streamableFormat(o.format))
            throw UsageError(std::string("--format ") + formatName(o.format) +
                                 " cannot go to standard output (it is written with seeks); use png, ppm or raw",
                             c);
    } else if (!o.output.empty()) {
        // The value starts as the format chosen so far, and the assignment below counts on
        // formatOfFileName() leaving it alone when the name has no known extension. That way
        // --format decides for such a name.
        OutputFormat named = o.format;
        const bool hasFormat = formatOfFileName(o.output, named);
        if (!o.formatGiven && !hasFormat)
            throw UsageError("cannot tell the format from '" + o.output + "'; add --format png|tiff|ppm|raw", c);
        // With -o scene.png --format tiff the two disagree and neither is preferred; naming the
        // same format twice is accepted.
        if (o.formatGiven && hasFormat && named != o.format)
            throw UsageError("'" + o.output + "' is named as " + formatName(named) + " but --format is " +
                                 formatName(o.format) + "; change one of them",
                             c);
        // From here on o.format is the format that will be written, which the compression and
        // level checks below rely on.
        o.format = named;
    }
    // With -o scene.tif the extension is enough to allow --compress. With --out-dir there is no
    // name to go by, so --format tiff has to be given.
    if (compressGiven && o.format != OutputFormat::tiff)
        throw UsageError(std::string("--compress is for tiff output, not ") + formatName(o.format), c);
    if (!levelText.empty()) {
        // The allowed range depends on both the format and the TIFF compression, which is why the
        // level was kept as text until now. A null result means the chosen coder has no levels, as
        // with LZW.
        const CoderLevels* coder = coderLevelsOf(o.format, o.encode.tiffCompression);
        if (coder == nullptr)
            throw UsageError("--level is for png output and for tiff with --compress deflate or zstd", c);
        o.encode.level = parseNumber(levelText, "--level", coder->lowest, coder->highest, c);
    }
}

} // namespace

// The loop sorts each argument into command, file or option. What it can judge alone, such as a
// missing value or an unknown name, is refused at once; the rest waits until after the loop.
Options parseCommandLine(int argc, const char* const* argv) {
    Options o;
    bool optionsEnded = false;
    bool compressGiven = false;
    std::string levelText;
    std::vector<std::string> commandOnly;  // options that belong to some commands, for the check below
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone - is an operand, not an option, and so is an empty argument. After -- everything
        // is an operand, which allows file names that begin with a dash.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            // The first operand names the command and later ones are files. An operand after -- is
            // never the command: geospot -- info has one file named info and then fails for want
            // of a command.
            if (o.command.empty() && !optionsEnded) {
                // The word has this meaning only in the command's place; after a command, help is
                // an ordinary file name. It returns at once, so arguments after the command it
                // names are not looked at.
                if (arg == "help") {
                    o.help = true;
                    // The next argument is taken even if it begins with a dash, so help --json
                    // reports that there is no such command.
                    if (i + 1 < argc) o.command = argv[++i];
                    if (!o.command.empty() && !isCommand(o.command))
                        throw UsageError("there is no command '" + o.command + "'", "");
                    return o;
                }
                if (!isCommand(arg)) throw UsageError("there is no command '" + arg + "'", "");
                o.command = arg;
            } else {
                o.files.push_back(arg);
            }
            continue;
        }
        // The marker itself is dropped; a second -- is then an operand.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // --name=value and -jN forms as well as separate values.
        std::string name = arg, value;
        // This separates --module=, which gives an empty value, from --module, which takes the
        // next argument as its value.
        bool hasValue = false;
        if (arg.rfind("--", 0) == 0) {
            // Only the first equals sign splits, so --out-dir=a=b gives the value a=b.
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                hasValue = true;
            }
        } else if (arg.size() > 2 && (arg[1] == 'j' || arg[1] == 'o' || arg[1] == 'f')) {
            // -j8 becomes -j with 8, and -o- becomes -o with a lone dash. Other short options are
            // not split or combined, so -vq ends as an unknown option.
            name = arg.substr(0, 2);
            value = arg.substr(2);
            hasValue = true;
        }
        // The lambda moves the loop's own index forward, so a separate value is not read again as
        // an operand. That value may begin with a dash, as -o - requires. Call it once per option,
        // since a second call without an attached value would consume another argument.
        auto takeValue = [&]() -> std::string {
            if (hasValue) return value;
            if (i + 1 >= argc) throw UsageError(name + " needs a value", o.command);
            return argv[++i];
        };
        // It returns true so that one assignment sets the flag and records the option; --json=yes
        // is refused because a flag takes no value.
        auto flagOf = [&](const char* canonical) {
            if (hasValue) throw UsageError(name + " takes no value", o.command);
            commandOnly.push_back(canonical);
            return true;
        };

        // The loop goes on after this, so an unknown option later in the line is still an error
        // even when help was asked for.
        if (name == "--help" || name == "-h") {
            o.help = true;
        } else if (name == "--version") {
            o.version = true;
        } else if (name == "--module") {
            // Nothing is added to commandOnly here because each command loads the module.
            o.modulePath = takeValue();
            if (o.modulePath.empty()) throw UsageError("--module needs a path", o.command);
        } else if (name == "-j" || name == "--jobs") {
            // The lower bound of 1 keeps the conversion to unsigned from wrapping and rules out
            // zero threads.
            o.jobs = static_cast<unsigned>(parseNumber(takeValue(), "-j", 1, 1024, o.command));
        } else if (name == "--json") {
            o.json = flagOf("--json");
        } else if (name == "-v" || name == "--verbose") {
            o.verbose = flagOf("-v");
        } else if (name == "--stats") {
            o.stats = flagOf("--stats");
        } else if (name == "--palette") {
            o.palette = flagOf("--palette");
        } else if (name == "-q" || name == "--quiet") {
            // Quiet turns the progress bar off too, and no option turns it back on.
            o.quiet = flagOf("-q");
            o.progress = false;
        } else if (name == "--no-progress") {
            // The flag is stored the other way round: flagOf() returns true, so progress becomes
            // false.
            o.progress = !flagOf("--no-progress");
        } else if (name == "--force") {
            o.force = flagOf("--force");
        } else if (name == "--sync") {
            o.sync = flagOf("--sync");
        } else if (name == "-o" || name == "--output") {
            // When the option is repeated the last value wins. An empty name is refused because
            // checkConvert() reads an empty output as not given.
            o.output = takeValue();
            if (o.output.empty()) throw UsageError(name + " needs a file name", o.command);
            commandOnly.push_back("-o");
        } else if (name == "--out-dir") {
            o.outDir = takeValue();
            if (o.outDir.empty()) throw UsageError("--out-dir needs a folder", o.command);
            commandOnly.push_back(name);
        } else if (name == "--format" || name == "-f") {
            const std::string f = takeValue();
            if (!parseFormat(f, o.format))
                throw UsageError("--format is png, tiff, ppm or raw, not '" + f + "'", o.command);
            // Recorded separately because the format has a default: afterwards an explicit
            // --format png could not be told from no option at all.
            o.formatGiven = true;
            commandOnly.push_back("--format");
        } else if (name == "--compress") {
            const std::string c = takeValue();
            if (!parseCompression(c, o.encode.tiffCompression))
                throw UsageError("--compress is none, lzw, deflate or zstd, not '" + c + "'", o.command);
            // Needed for the same reason: --compress lzw with PNG output must be refused although
            // LZW is the default.
            compressGiven = true;
            commandOnly.push_back(name);
        } else if (name == "--level") {
            levelText = takeValue();
            // Empty text later means that no level was given, so without this test --level= would
            // be silently ignored.
            if (levelText.empty()) throw UsageError("--level needs a number", o.command);
            commandOnly.push_back(name);
        } else {
            // The message uses the whole argument, so the user sees --colour=red as typed and not
            // just its name.
            throw UsageError("unknown option " + arg, o.command);
        }
    }

    // Returning before the checks lets geospot --help work without a command or files.
    if (o.help || o.version) return o;
    if (o.command.empty()) throw UsageError("name a command: module, info, convert or checksum", "");
    // The command may follow its options, as in geospot --json info scene.bil, so this test cannot
    // be made inside the loop.
    for (const std::string& opt : commandOnly) {
        if (!belongsTo(opt, o.command))
            throw UsageError("option " + opt + " does not belong to '" + o.command + "'", o.command);
    }
    // This command is finished here because the next check would demand a file.
    if (o.command == "module") {
        if (!o.files.empty()) throw UsageError("'module' takes no files", o.command);
        return o;
    }
    if (o.files.empty()) throw UsageError("name at least one pixel file", o.command);
    // The format, compression and level in o are final only after this call.
    if (o.command == "convert") checkConvert(o, compressGiven, levelText);
    return o;
}

// Expects an empty name or one that isCommand() accepts; anything else gets the general text at
// the end.
std::string helpText(const std::string& command) {
    if (command == "module") {
        return "usage: geospot module [--module PATH]\n"
               "\n"
               "Loads the reader module and prints what it says of itself: the service and role it\n"
               "identifies with, its format name, vendor, description, file extensions and copyright.\n";
    }
    // The options listed here should match the entries of kCommandOptions that name info; --stats
    // is what makes --force and the progress bar matter for this command.
    if (command == "info") {
        return "usage: geospot info [-v] [--json] [--palette] [--stats] [--force] [--no-progress]\n"
               "                    [-j N] [--module PATH] FILE...\n"
               "\n"
               "For each pixel file, one line: its size, bands and bits, colours (RGB, the palette file\n"
               "the module read, or the grey ramp) and resolution. Warnings go to standard error.\n"
               "\n"
               "  -v, --verbose   the whole block: width, height, bits per sample, samples per pixel,\n"
               "                  photometric, resolutions with their unit, colour map, palette file\n"
               "  --json          one JSON object per file, one per line\n"
               "  --palette       also list the 256 entries of the colour map\n"
               "  --stats         also read every row: per-band minimum, maximum and mean\n"
               "  --force         --stats even for an image that would deliver far more bytes than\n"
               "                  its pixel file holds\n"
               "  --no-progress   no progress bar on a terminal\n"
               "  -j N            read N files at a time (default: one per core)\n"
               "\n"
               "Name the pixel file (for example scene.bil), not its .hdr header.\n";
    }
    if (command == "convert") {
        // The level ranges are put in by levelRangesText() when the text is built, so they are not
        // typed here a second time.
        return "usage: geospot convert FILE... (-o OUT | --out-dir DIR) [--format png|tiff|ppm|raw]\n"
               "                       [--compress none|lzw|deflate|zstd] [--level N] [-q] [--no-progress]\n"
               "                       [--force] [--sync] [-j N]\n"
               "\n"
               "Reads every row through the module and writes PNG, TIFF, PPM/PGM or raw. Palette images\n"
               "keep their colour map (PNG palette, TIFF ColorMap; PPM gets the colours); three-band\n"
               "images become RGB; 16-bit images become 16-bit grey. The resolution goes into the TIFF\n"
               "resolution tags and, where its unit is inch or centimetre, the PNG pixel density. Raw is\n"
               "the delivered rows, one after another, exactly as the module delivers them.\n"
               "\n"
               "  -o OUT          the output file (one input only); its extension gives the format, and\n"
               "                  a --format that contradicts it is an error; -o - writes png, ppm or raw\n"
               "                  to standard output\n"
               "  --out-dir DIR   write DIR/NAME.png (.tif, .ppm, .pgm or .raw) for each input NAME.bil\n"
               "  --format F      png (default), tiff, ppm or raw, in any case\n"
               "  --compress C    TIFF compression: none, lzw (default), deflate or zstd; grey and RGB\n"
               "                  images get the horizontal predictor\n"
               "  --level N       coder level: " + levelRangesText() + "\n"
               "  -q, --quiet     no 'FILE -> OUT' line per file, and no progress bar\n"
               "  --no-progress   no progress bar on a terminal\n"
               "  --force         convert even an image that would deliver far more bytes than its\n"
               "                  pixel file holds\n"
               "  -j N            N threads, shared by the files converted at once and the\n"
               "                  strips of each (default: one per core)\n"
               "  --sync          wait until each output is on disk before it is put in place\n"
               "\n"
               "Each output is written to a temporary file beside it and renamed into place when\n"
               "complete: a failed or interrupted conversion leaves no partial file and an existing\n"
               "output as it was. An output that is one of the inputs, or an input's .hdr, .clr or\n"
               ".pal, is refused. An output that is a symbolic link is written at the file the link\n"
               "names, and stays a link; one that is or leads to no regular file (a device,\n"
               "/dev/stdout, a link into /proc) is refused.\n";
    }
    // The equality with a raw conversion holds because the command hashes rows in the as-delivered
    // form; changing that form would make this text wrong.
    if (command == "checksum") {
        return "usage: geospot checksum [--force] [--no-progress] [-j N] [--module PATH] FILE...\n"
               "\n"
               "Prints, for each file, HASH  FILE: the XXH3-64 hash (16 hex digits) of the pixel bytes\n"
               "the module delivers, row after row. Equal hashes mean equal pixels, however the files\n"
               "lay them out (band order, prefixes, padding). The same value as\n"
               "  geospot convert FILE --format raw -o - | xxhsum -H3\n"
               "\n"
               "  --force         hash even an image that would deliver far more bytes than its\n"
               "                  pixel file holds\n"
               "  --no-progress   no progress bar on a terminal\n"
               "  -j N            read N files at a time (default: one per core)\n";
    }
    // Reached with no command, as for geospot --help. The exit codes stated here are a promise to
    // scripts.
    return "usage: geospot [--module PATH] COMMAND [OPTIONS] FILE...\n"
           "\n"
           "Inspects and converts GeoSPOT images through the GeoSPOT reader module.\n"
           "\n"
           "commands:\n"
           "  module      what the module says of itself\n"
           "  info        one line per file: size, bands, colours, resolution (-v for all tags)\n"
           "  convert     write PNG, TIFF, PPM/PGM or raw files\n"
           "  checksum    a hash of the delivered pixels of each file\n"
           "\n"
           "options for every command:\n"
           "  --module PATH   the reader module to load (default: geospot-reader.so beside this\n"
           "                  program, else the one installed with it: ../lib/geospot/, or\n"
           "                  ../lib/<multiarch>/geospot/ in a Debian layout)\n"
           "  -j N            the number of threads (default: one per core): files processed\n"
           "                  at a time, and in convert the strips of each as well\n"
           "  -h, --help      help; 'geospot COMMAND --help' for a command\n"
           "  --version       the version of geospot\n"
           "\n"
           "exit status: 0 all went well, 1 a file failed (or the module could not be loaded,\n"
           "or standard output could not be written), 2 the command line was wrong.\n"
           "'man geospot' tells more.\n";
}

} // namespace geospot_tool
