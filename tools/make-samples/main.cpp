// geospot-make-samples: writes GeoSPOT images of our own making.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "ExpectedImage.h"
#include "SampleWriter.h"
#include "StandardSamples.h"

namespace {

constexpr char kUsage[] =
    "usage: geospot-make-samples --examples DIR\n"
    "       geospot-make-samples --kind KIND --out DIR/NAME [--width W] [--height H] [--expected FILE.pnm]\n"
    "       geospot-make-samples --list\n"
    "\n"
    "  --examples DIR   write every bundled sample into DIR (NAME.bil, NAME.hdr, NAME.clr/.pal)\n"
    "  --kind KIND      one sample of this kind (see --list), written as DIR/NAME.bil and its siblings\n"
    "  --width, --height  its size in pixels (default: the bundled sample's)\n"
    "  --expected FILE  also write the picture a faithful conversion shows, as PPM/PGM\n";

// Returns the exit status for main to pass on: 2 with the problem on stderr, or 0 with the plain
// help on stdout when problem is null.
int usage(const char* problem) {
    if (problem != nullptr) std::fprintf(stderr, "geospot-make-samples: %s\n", problem);
    std::fputs(kUsage, problem != nullptr ? stderr : stdout);
    return problem != nullptr ? 2 : 0;
}

// Accepts a whole decimal number from 1 to 65535 and leaves value untouched on failure.
bool parseSize(const std::string& text, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The tests reject text without digits, trailing characters as in "12x", and out-of-range
    // numbers. An overflowing number is caught too, because strtol clamps it to the limits of
    // long.
    if (end == text.c_str() || *end != '\0' || v < 1 || v > 65535) return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string examples, kind, out, expected;
    // 0 means the option was not given; parseSize never yields it.
    int width = 0, height = 0;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it. The next
        // argument is taken as it stands, even if it begins with dashes.
        auto value = [&](std::string& target) {
            if (i + 1 >= argc) return false;
            target = argv[++i];
            return true;
        };
        std::string text;
        // Help ends the run at once, whereas --list only sets a flag, so a bad argument after it
        // is still reported.
        if (arg == "--help" || arg == "-h") return usage(nullptr);
        if (arg == "--list") list = true;
        else if (arg == "--examples") { if (!value(examples)) return usage("--examples needs a folder"); }
        else if (arg == "--kind") { if (!value(kind)) return usage("--kind needs a kind"); }
        else if (arg == "--out") { if (!value(out)) return usage("--out needs a path"); }
        else if (arg == "--expected") { if (!value(expected)) return usage("--expected needs a path"); }
        else if (arg == "--width") { if (!value(text) || !parseSize(text, width)) return usage("bad --width"); }
        else if (arg == "--height") { if (!value(text) || !parseSize(text, height)) return usage("bad --height"); }
        else return usage(("unknown argument " + arg).c_str());
    }

    try {
        // The modes are tried in order: --list wins over --examples, which wins over --kind. The
        // first two ignore --width and --height.
        if (list) {
            for (const auto& s : samples::standardSamples()) std::printf("%-5s %-8s %s\n", s.kind.c_str(), s.name.c_str(), s.about.c_str());
            return 0;
        }
        if (!examples.empty()) {
            std::filesystem::create_directories(examples);
            for (const auto& s : samples::standardSamples()) samples::writeSample(s.design, examples + "/" + s.name);
            return 0;
        }
        if (kind.empty() || out.empty()) return usage("name --examples, or --kind with --out");
        const samples::NamedSample* sample = samples::findSample(kind);
        // The temporary string lives until the call returns, so its c_str() stays valid inside
        // usage.
        if (sample == nullptr) return usage(("unknown kind " + kind + " (see --list)").c_str());
        // A copy, so that the size options do not touch the shared table.
        samples::SampleDesign design = sample->design;
        if (width != 0) design.width = width;
        if (height != 0) design.height = height;
        const std::filesystem::path folder = std::filesystem::path(out).parent_path();
        // A bare file name has no parent folder, so there is nothing to create.
        if (!folder.empty()) std::filesystem::create_directories(folder);
        samples::writeSample(design, out);
        // Written last, from the same resized design; a failure here leaves the sample files in
        // place.
        if (!expected.empty()) samples::writeExpectedPnm(design, expected);
    } catch (const std::exception& e) {
        // Failures while writing exit with 1, which keeps them apart from the 2 of a wrong command
        // line.
        std::fprintf(stderr, "geospot-make-samples: %s\n", e.what());
        return 1;
    }
    return 0;
}
