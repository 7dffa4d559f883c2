// geospot checksum: a hash of the pixel bytes the module delivers.
#include <string>
#include <vector>

#include "Commands.h"
#include "EveryRow.h"
#include "GeoSpotImage.h"
#include "ImageNotes.h"
#include "JobRunner.h"
#include "PrintableText.h"
#include "RowHash.h"

namespace geospot_tool {

int runChecksumCommand(const Options& o, const ModuleLibrary& module, Console& console) {
    const bool ok = runJobs(o.files, o.jobs, console, [&](std::size_t i, ProgressSlot& progress) {
        const std::string& file = o.files[i];
        JobOutcome outcome;
        try {
            GeoSpotImage image(module, file);
            outcome.err = warningLines(file, notesOn(file, image.info()));
            readyForEveryRow(image, o.force);
            const std::size_t bytes = image.rowBytes();
            RowHash hash;
            forEachRow(image, progress, kProgressEveryRows, "interrupted",
                       [&](const std::uint8_t* row) { hash.update(row, bytes); });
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
