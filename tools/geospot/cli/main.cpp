// geospot: inspects and converts GeoSPOT images through the reader module,
// loaded at run time as an image file service loads it.
#include <cstdio>
#include <exception>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "Interrupt.h"
#include "JobRunner.h"
#include "ModuleLibrary.h"
#include "PrintableText.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifndef GEOSPOT_VERSION
#define GEOSPOT_VERSION "unknown"
#endif

using geospot_client::ModuleError;
using geospot_client::ModuleLibrary;

namespace geospot_tool {

namespace {

int usageError(const UsageError& e) {
    const std::string helpCall = e.command.empty() ? "geospot --help" : "geospot " + e.command + " --help";
    std::fprintf(stderr, "geospot: %s\nTry '%s'.\n", printable(e.what()).c_str(), helpCall.c_str());
    return kExitUsage;
}

int runCommand(const Options& options, Console& console) {
    if (options.help) {
        console.result(helpText(options.command));
        return kExitOk;
    }
    if (options.version) {
        console.result(std::string("geospot ") + GEOSPOT_VERSION + "\n");
        return kExitOk;
    }
    catchInterrupts();
    try {
        const ModuleLibrary module(options.modulePath);
        if (options.command == "module") return runModuleCommand(options, module, console);
        if (options.command == "info") return runInfoCommand(options, module, console);
        if (options.command == "convert") return runConvertCommand(options, module, console);
        return runChecksumCommand(options, module, console);
    } catch (const ModuleError& e) {
        console.error("geospot: " + printable(e.what()) + "\n");
        return kExitFailed;
    } catch (const UsageError& e) {
        return usageError(e);
    }
}

int run(int argc, const char* const* argv) {
    Options options;
    try {
        options = parseCommandLine(argc, argv);
    } catch (const UsageError& e) {
        return usageError(e);
    }
    if (options.jobs == 0) options.jobs = defaultJobs();
    Console console(options.progress);
    const int status = runCommand(options, console);
    // Results that did not reach standard output are a failure like any other.
    if (!console.finishOutput() && status == kExitOk) return kExitFailed;
    return status;
}

} // namespace

} // namespace geospot_tool

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Encoder state of a few hundred kilobytes per file is made and dropped for
    // every file; kept in the heap instead of mapped and unmapped each time, it
    // costs parallel jobs no page-table work.
    ::mallopt(M_MMAP_THRESHOLD, 8 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
    try {
        const int status = geospot_tool::run(argc, argv);
        geospot_tool::endIfInterrupted();
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "geospot: %s\n", e.what());
        return geospot_tool::kExitFailed;
    }
}
