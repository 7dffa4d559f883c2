// geospot checksum: a hash of the pixel bytes the module delivers.
#include <algorithm>
#include <string>
#include <vector>

#include "Commands.h"
#include "EveryRow.h"
#include "GeoSpotImage.h"
#include "ImageNotes.h"
#include "ImageRows.h"
#include "JobRunner.h"
#include "OrderedPipeline.h"
#include "PrintableText.h"
#include "RowHash.h"
#include "ThreadShare.h"

using geospot_client::GeoSpotImage;
using geospot_client::ImageError;
using geospot_client::ModuleLibrary;
using geospot_client::RowForm;

namespace geospot_tool {

namespace {

// Rows read ahead at a time by one thread: the hash takes a few hundred
// microseconds over them, a hand-over between threads a few.
constexpr std::size_t kReadAheadBytes = 256 * 1024;
// Rows longer than this are read on one thread: a few of them per thread
// would be memory the hash does not need.
constexpr std::size_t kLongestReadAheadRow = 1024 * 1024;
// Past this many threads the page cache gives no more, and each thread's
// reader is one more opening of the image.
constexpr unsigned kMostReadAheadThreads = 8;
constexpr char kInterrupted[] = "interrupted";

// One thread hashes faster than one reads rows out of the page cache: the
// rows are read ahead on the image's threads, each through a reader of its
// own, and hashed in order as they come.
void hashReadAhead(const ModuleLibrary& module, const std::string& file, GeoSpotImage& image, ProgressSlot& progress,
                   unsigned threads, RowHash& hash) {
    ImageRows rows(module, file, image, progress, threads, kInterrupted);
    const std::size_t rowBytes = image.rowBytes();
    const auto chunkRows = static_cast<std::uint32_t>(std::max<std::size_t>(1, kReadAheadBytes / rowBytes));
    OrderedPipeline pipeline(
        threads,
        [&](Chunk& chunk, unsigned worker) {
            chunk.output.resize(chunk.rows * rowBytes);
            rows.read(worker, static_cast<std::int32_t>(chunk.index * chunkRows), chunk.rows, chunk.output.data());
        },
        [&](Chunk& chunk) { hash.update(chunk.output.data(), chunk.output.size()); });
    pipeline.submitRowChunks(static_cast<std::uint32_t>(image.info().height), chunkRows);
    pipeline.finish();
}

} // namespace

int runChecksumCommand(const Options& o, const ModuleLibrary& module, Console& console) {
    const bool ok = runJobs(o.files, o.jobs, console, [&](std::size_t i, ProgressSlot& progress) {
        const std::string& file = o.files[i];
        JobOutcome outcome;
        try {
            GeoSpotImage image(module, file);
            outcome.err = warningLines(file, image.notes());
            image.setRowForm(RowForm::asDelivered);  // the bytes the module delivers, as raw writes them
            readyForEveryRow(image, o.force);
            const std::size_t bytes = image.rowBytes();
            RowHash hash;
            const unsigned threads = std::min(threadsPerImage(o.jobs, o.files.size()), kMostReadAheadThreads);
            if (threads > 1 && bytes > 0 && bytes <= kLongestReadAheadRow) {
                hashReadAhead(module, file, image, progress, threads, hash);
            } else {
                forEachRow(image, progress, kProgressEveryRows, kInterrupted,
                           [&](const std::uint8_t* row) { hash.update(row, bytes); });
            }
            outcome.out = RowHash::hex(hash.digest()) + "  " + printable(file) + "\n";
        } catch (const ImageError& e) {
            outcome.ok = false;
            outcome.err += fileError(file, e.what());
        }
        return outcome;
    });
    return ok ? kExitOk : kExitFailed;
}

} // namespace geospot_tool
