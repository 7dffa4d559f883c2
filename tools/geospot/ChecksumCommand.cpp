// geospot checksum: a hash of the pixel bytes the module delivers.
#include <string>
#include <vector>

#include "Commands.h"
#include "GeoSpotImage.h"
#include "ImageNotes.h"
#include "Interrupt.h"
#include "JobRunner.h"
#include "PrintableText.h"
#include "RowBuffer.h"
#include "RowHash.h"

namespace geospot_tool {

namespace {
constexpr std::int32_t kProgressEvery = 256;  // rows between progress updates
} // namespace

// Runs one job per file. A job turns an ImageError into its own outcome, so one bad file does not
// keep the others from being hashed, but the command then returns kExitFailed.
int runChecksumCommand(const Options& o, const ModuleLibrary& module, Console& console) {
    const bool ok = runJobs(o.files, o.jobs, console, [&](std::size_t i, ProgressSlot& progress) {
        const std::string& file = o.files[i];
        JobOutcome outcome;
        try {
            GeoSpotImage image(module, file);
            // Stored before any row is read, so the warnings are still reported when a later step
            // throws.
            outcome.err = warningLines(file, notesOn(file, image.info()));
            image.requireRows();
            if (!o.force) image.refuseUnboundedWork();
            const std::int32_t rows = image.info().height;
            const std::size_t bytes = image.rowBytes();
            RowBuffer row(bytes);  // one buffer for every row
            RowHash hash;
            for (std::int32_t y = 0; y < rows; ++y) {
                // Checked before each row, so an interrupt takes effect after one row at most and
                // ends as an ordinary file error.
                if (interruptSignal() != 0) throw ImageError("interrupted");
                image.readRow(y, row.data());
                hash.update(row.data(), bytes);
                // Reports at rows 0, 256, 512 and so on.
                if (y % kProgressEvery == 0) {
                    progress.set(static_cast<std::uint64_t>(y), static_cast<std::uint64_t>(rows));
                }
            }
            // Reached only after the last row, so a failed file prints no partial hash.
            outcome.out = RowHash::hex(hash.digest()) + "  " + printable(file) + "\n";
        } catch (const ImageError& e) {
            outcome.ok = false;
            // Appended, to keep the warnings already collected.
            outcome.err += fileError(file, e.what());
        }
        return outcome;
    });
    return ok ? kExitOk : kExitFailed;
}

} // namespace geospot_tool
