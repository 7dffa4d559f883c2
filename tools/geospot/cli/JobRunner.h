// Runs one job per file on several threads and prints each file's outcome
// in the order the files were named, as soon as all before it are done.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Console.h"
#include "ProgressBar.h"

namespace geospot_tool {

struct JobOutcome {
    std::string out;  // for standard output
    std::string err;  // for standard error
    bool ok = true;
};

using Job = std::function<JobOutcome(std::size_t index, ProgressSlot& progress)>;

// True when every job succeeded. A job that throws fails, with what it threw.
// No job is begun once a result could not be written to standard output, or
// once the command is interrupted; the outcomes of those done are still told.
// Jobs start with the largest file, so that no long one is left to run alone
// at the end; their outcomes still come in the order the files were named.
bool runJobs(const std::vector<std::string>& files, unsigned threads, Console& console, const Job& job);

// The number of threads when none is asked for: one per core.
unsigned defaultJobs();

} // namespace geospot_tool
