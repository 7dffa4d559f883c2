// An opened reader over an image held in memory, as the host would have it:
// the header on disk beside a pixel path, the pixel bytes served by a
// MemoryHostFile (tests/support).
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

// Pixel data of a benchmark image: past every cache, as a large image read
// from the page cache is (the figures), or within the shared cache only, so
// that the module's own work shows more (shown beside them).
inline constexpr std::size_t kStreamedImageBytes = std::size_t{64} << 20;
inline constexpr std::size_t kCachedImageBytes = std::size_t{8} << 20;

struct BenchImage {
    int columns = 0;
    int bands = 0;
    int rows = 0;
    std::size_t rowBytes = 0;  // bytes one row takes in the file and in the host's buffer
    AlignedBytes pixels;
    std::unique_ptr<testing_support::MemoryHostFile> file;
    std::unique_ptr<geospot::GeoSpotAnalyzer> analyzer;
    std::unique_ptr<FileReader> reader;
};

// Made once per shape and kept for the run. Throws std::runtime_error when
// the module does not recognise or open it.
BenchImage& benchImage(int columns, int bands, std::size_t imageBytes);

} // namespace bench
