// The commands of geospot; each returns the exit status.
#pragma once

#include "CommandLine.h"
#include "Console.h"
#include "FileMessages.h"
#include "ModuleLibrary.h"

namespace geospot_tool {

// runInfoCommand and runConvertCommand return kExitFailed whenever runJobs answers false.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int runModuleCommand(const Options& options, const geospot_client::ModuleLibrary& module, Console& console);
int runInfoCommand(const Options& options, const geospot_client::ModuleLibrary& module, Console& console);
// Besides returning a status it throws UsageError when two inputs would share one stem in
// --out-dir, so the caller must catch that too.
int runConvertCommand(const Options& options, const geospot_client::ModuleLibrary& module, Console& console);
int runChecksumCommand(const Options& options, const geospot_client::ModuleLibrary& module, Console& console);

} // namespace geospot_tool
