// An opened reader over an image held in memory, as the host would have it:
// the header on disk beside a pixel path, the pixel bytes served by a
// MemoryHostFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AlignedBytes.h"
#include "MemoryHostFile.h"
#include "analyzer/GeoSpotAnalyzer.h"
#include "host/FileReader.h"

namespace bench {

// Bytes of pixel data each benchmark image holds: past the per-core caches,
// within the shared one, so rows come at the speed of a recently read file.
inline constexpr std::size_t kImageBytes = std::size_t{8} << 20;

struct BenchImage {
    int columns = 0;
    int bands = 0;
    int rows = 0;
    std::size_t rowBytes = 0;  // bytes one row takes in the file and in the host's buffer
    AlignedBytes pixels;
    std::unique_ptr<MemoryHostFile> file;
    std::unique_ptr<geospot::GeoSpotAnalyzer> analyzer;
    std::unique_ptr<FileReader> reader;
};

// Throws std::runtime_error when the module does not recognise or open it.
std::unique_ptr<BenchImage> openBenchImage(int columns, int bands);

} // namespace bench
