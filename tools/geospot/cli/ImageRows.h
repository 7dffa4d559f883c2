// The rows of one image file for the workers of a writer: one reader of the
// file per worker, opened when the worker first asks, the image already open
// serving the first.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "EveryRow.h"
#include "GeoSpotImage.h"
#include "ProgressBar.h"
#include "RowSource.h"

namespace geospot_tool {

class ImageRows final : public RowSource {
public:
    // For workers 0 to workers - 1. `image` has settled its rows; it and
    // `progress` outlive this. `interrupted`: what read throws once an
    // interrupt has come.
    ImageRows(const geospot_client::ModuleLibrary& module, std::string path, geospot_client::GeoSpotImage& image,
              ProgressSlot& progress, unsigned workers, const char* interrupted = kConversionInterrupted);

    // Also counts the rows for the progress bar and stops at an interrupt.
    void read(unsigned worker, std::int32_t first, std::uint32_t count, std::uint8_t* into) override;
    // Rows some worker reads through read as well: not counted.
    void readAgain(unsigned worker, std::int32_t first, std::uint32_t count, std::uint8_t* into) override;

private:
    struct Reader {
        geospot_client::GeoSpotImage* image = nullptr;
        std::unique_ptr<geospot_client::GeoSpotImage> own;
        std::int32_t next = 0;  // the row readRow delivers next
        std::vector<std::uint8_t> scratch;
    };
    Reader& readerOf(unsigned worker);
    void fetch(unsigned worker, std::int32_t first, std::uint32_t count, std::uint8_t* into);

    const geospot_client::ModuleLibrary& module;
    std::string path;
    geospot_client::GeoSpotImage& first;
    ProgressSlot& progress;
    const char* interruptedText;
    std::vector<Reader> readers;  // one per worker, each used by its worker alone
    std::atomic<std::uint64_t> rowsRead{0};
};

} // namespace geospot_tool
