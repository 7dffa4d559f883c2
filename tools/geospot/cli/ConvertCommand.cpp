// geospot convert: every row through the module into PNG, TIFF, PPM/PGM or raw.
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "AtomicOutputFile.h"
#include "Commands.h"
#include "EveryRow.h"
#include "Interrupt.h"
#include "GeoSpotImage.h"
#include "ImageRows.h"
#include "ImageWriter.h"
#include "ImageNotes.h"
#include "JobRunner.h"
#include "ThreadShare.h"
#include "PrintableText.h"
#include "ProtectedFiles.h"

using geospot_client::GeoSpotImage;
using geospot_client::ImageError;
using geospot_client::ImageInfo;
using geospot_client::ModuleLibrary;
using geospot_client::RowForm;
using geospot_client::storedValuesTrouble;

namespace geospot_tool {

namespace {

namespace fs = std::filesystem;

// DIR/NAME without extension for each input; two inputs must not share one.
std::vector<std::string> outputStems(const Options& o) {
    std::vector<std::string> stems;
    std::map<std::string, std::string> seen;
    for (const std::string& file : o.files) {
        std::string stem = (fs::path(o.outDir) / fs::path(file).stem()).string();
        auto [it, fresh] = seen.emplace(stem, file);
        if (!fresh) {
            throw UsageError(it->second + " and " + file + " would both be written to " + stem + ".*", "convert");
        }
        stems.push_back(stem);
    }
    return stems;
}

// folderError: why the --out-dir folder could not be made, if it could not.
JobOutcome convertOne(const Options& o, const ModuleLibrary& module, const ProtectedFiles& inputs,
                      const std::error_code& folderError, const std::string& file, const std::string& stem,
                      ProgressSlot& progress) {
    JobOutcome outcome;
    try {
        GeoSpotImage image(module, file);
        outcome.err = warningLines(file, image.notes());
        const ImageInfo& info = image.info();
        if (o.format == OutputFormat::raw) {
            // Raw holds the rows as the module delivers them, which for three
            // bands of other than 8 bits are not the samples stored.
            image.setRowForm(RowForm::asDelivered);
            if (info.threeBands() && info.bitsPerSample != 8) {
                outcome.err += warningLine(file, storedValuesTrouble(info, image.notes().samples) +
                                                     "; raw holds them as delivered");
            }
        }
        readyForEveryRow(image, o.force);
        const PixelModel model = pixelModelOf(info, image.notes(), o.format);
        const std::string target = o.output.empty() ? stem + formatExtension(o.format, model) : o.output;
        const std::string replaced = AtomicOutputFile::isStandardOutput(target) ? "" : inputs.wouldReplace(target);
        if (!replaced.empty()) throw ImageError("output " + target + " is " + replaced + "; choose another output");

        if (folderError) failOutput(target, folderError.message());
        AtomicOutputFile out(target, o.sync);
        EncodeSettings settings = o.encode;
        settings.threads = threadsPerImage(o.jobs, o.files.size());
        ImageRows rows(module, file, image, progress, settings.threads);  // outlives the writer's workers
        std::unique_ptr<ImageWriter> writer = makeWriter(o.format, out, info, model, settings);
        writer->write(rows);
        writer.reset();
        out.commit();
        // Standard output holds the image itself.
        if (!o.quiet && !AtomicOutputFile::isStandardOutput(target)) outcome.out = printable(file) + " -> " + printable(target) + "\n";
    } catch (const ImageError& e) {
        outcome.ok = false;
        outcome.err += fileError(file, e.what());
    } catch (const WriteError& e) {
        outcome.ok = false;
        // An image piped into a reader that has gone (`| head`): SIGPIPE ends
        // the command, and like any tool at the head of a pipe it says nothing.
        const bool readerGone = interruptSignal() == SIGPIPE && AtomicOutputFile::isStandardOutput(o.output);
        if (!readerGone) outcome.err += fileError(file, e.what());
    }
    return outcome;
}

} // namespace

int runConvertCommand(const Options& o, const ModuleLibrary& module, Console& console) {
    // An image on the screen garbles it, and its bytes may be taken as the
    // terminal's commands.
    if (AtomicOutputFile::isStandardOutput(o.output) && ::isatty(STDOUT_FILENO) == 1) {
        console.error("geospot: standard output is a terminal, where an image does not belong; send -o - into a"
                      " pipe or a file (| COMMAND, > FILE)\n");
        return kExitFailed;
    }
    std::vector<std::string> stems(o.files.size());
    // A folder that cannot be made fails each file, naming the cause: that of
    // making it (Permission denied), not the later "No such file or directory".
    // Something of its name in the way is told by each output's own failure.
    std::error_code folderError;
    if (!o.outDir.empty()) {
        stems = outputStems(o);
        fs::create_directories(o.outDir, folderError);
        if (folderError == std::errc::file_exists) folderError.clear();
    }
    const ProtectedFiles inputs(o.files);
    const bool ok = runJobs(o.files, o.jobs, console, [&](std::size_t i, ProgressSlot& progress) {
        return convertOne(o, module, inputs, folderError, o.files[i], stems[i], progress);
    });
    return ok ? kExitOk : kExitFailed;
}

} // namespace geospot_tool
