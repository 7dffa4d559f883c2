/*
 * Builds images for the benchmarks and hands out the same opened reader each time a shape is asked
 * for. A new shape gets pattern pixels in memory and a header on disk, then goes through identify,
 * createReader and open as under a host. A failure in identify or open throws, so no half-made
 * image is kept.
 */
#include "BenchImage.h"

#include <map>
#include <stdexcept>
#include <tuple>

#include "BenchFiles.h"
#include "host/HostCodes.h"

namespace bench {

namespace {

std::unique_ptr<BenchImage> openBenchImage(int columns, int bands, std::size_t imageBytes) {
    auto image = std::make_unique<BenchImage>();
    image->columns = columns;
    image->bands = bands;
    image->rowBytes = static_cast<std::size_t>(columns) * static_cast<std::size_t>(bands);
    // Whole rows only: 64 MiB at 65536 columns and 3 bands gives 341 rows of 196608 bytes, the
    // rest dropped.
    image->rows = static_cast<int>(imageBytes / image->rowBytes);
    if (image->rows < 4) image->rows = 4;
    image->pixels = patternBytes(image->rowBytes * static_cast<std::size_t>(image->rows));

    const std::string base =
        "image-" + std::to_string(columns) + "x" + std::to_string(bands) + "-" + std::to_string(image->rows);
    writeBenchFile(base + ".hdr", "NCOLS " + std::to_string(columns) + "\nNROWS " + std::to_string(image->rows) +
                                      "\nNBITS 8\nNBANDS " + std::to_string(bands) + "\nBAND_RGB 123\n");
    image->file = std::make_unique<testing_support::MemoryHostFile>(benchFolder() + "/" + base + ".bil",
                                                                    image->pixels.data(), image->pixels.size());
    image->analyzer = std::make_unique<geospot::GeoSpotAnalyzer>();
    // identify has to come first: it stores the header path and record that createReader passes to
    // the reader.
    if (image->analyzer->identify(image->file.get(), nullptr) != host_codes::recognised)
        throw std::runtime_error("benchmark image not recognised: " + base);
    image->reader.reset(image->analyzer->createReader(image->file.get()));
    if (image->reader->open(0) != host_codes::succeeded)
        throw std::runtime_error("benchmark image does not open: " + base);
    return image;
}

} // namespace

BenchImage& benchImage(int columns, int bands, std::size_t imageBytes) {
    static std::map<std::tuple<int, int, std::size_t>, std::unique_ptr<BenchImage>> images;
    // If opening throws, the slot stays empty and the next call tries again.
    auto& slot = images[std::make_tuple(columns, bands, imageBytes)];
    if (!slot) slot = openBenchImage(columns, bands, imageBytes);
    return *slot;
}

} // namespace bench
