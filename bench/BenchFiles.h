// Files the benchmarks share: one private folder for the whole run, and the
// texts they write into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AlignedBytes.h"

namespace bench {

// The run's folder, made on first use and removed at exit.
const std::string& benchFolder();
std::string writeBenchFile(const std::string& name, const std::string& bytes);

// Pixel bytes that are not all alike.
AlignedBytes patternBytes(std::size_t size);

// Header-like text of about `bytes` bytes, in lines of assorted lengths that
// start with none of the keywords the module looks up; no final line feed.
std::string fillerHeaderText(std::size_t bytes);

// A palette: 256 data lines, then comment-free trailing text up to `bytes`.
std::string paletteWithTrailingText(std::size_t bytes);
// A palette whose data lines after the first are blank lines, each scan of
// which reaches over the blank lines after it to the numbers at the end.
std::string paletteOfBlankLines(std::size_t bytes);

} // namespace bench
