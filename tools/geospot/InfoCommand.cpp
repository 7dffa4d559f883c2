// geospot info: recognition and the nine tags of each file.
#include <geospot/ImageTags.h>

#include <string>

#include "Commands.h"
#include "GeoSpotImage.h"
#include "JobRunner.h"
#include "Json.h"
#include "PrintableText.h"

namespace geospot_tool {

namespace {

std::string colourMapWords(const ImageInfo& i) {
    // Asked first because a three-band image may come without a map, and then the contents of
    // colourMap say nothing about it.
    if (i.threeBands()) return "none (RGB image)";
    return i.greyRampMap() ? "grey ramp" : "palette of 256 colours";
}

// A unit outside the three named ones is shown by its number, so an unusual header still gets a
// full report.
std::string resolutionWords(float value, std::int32_t unit) {
    const std::string v = shortestReal(value);
    switch (unit) {
    case image_tags::unitInch: return v + " pixels per inch";
    case image_tags::unitCentimetre: return v + " pixels per centimetre";
    case image_tags::unitNone: return v + " pixels per unit (no absolute unit)";
    default: return v + " pixels per unit " + std::to_string(unit);
    }
}

std::string textReport(const std::string& file, const ImageInfo& i) {
    auto line = [](const char* name, const std::string& value) {
        std::string l = "  ";
        l += name;
        // Values start at column 21: "  width" has 7 characters and gets 14 spaces. A name that
        // reaches the column still gets one space, which also keeps the subtraction from going
        // below zero.
        l.append(l.size() < 21 ? 21 - l.size() : 1, ' ');
        return l + value + "\n";
    };
    std::string out = printable(file) + ": GeoSPOT image\n";
    out += line("width", std::to_string(i.width) + " pixels");
    out += line("height", std::to_string(i.height) + " pixels");
    out += line("bits per sample", std::to_string(i.bitsPerSample));
    out += line("samples per pixel", std::to_string(i.samplesPerPixel));
    out += line("photometric", std::string(photometricWord(i.photometric)) + " (" + std::to_string(i.photometric) + ")");
    out += line("x resolution", resolutionWords(i.xResolution, i.resolutionUnit));
    out += line("y resolution", resolutionWords(i.yResolution, i.resolutionUnit));
    out += line("resolution unit",
                std::string(resolutionUnitWord(i.resolutionUnit)) + " (" + std::to_string(i.resolutionUnit) + ")");
    out += line("colour map", colourMapWords(i));
    return out;
}

// Gives one object on one line, so the output for several files can be read line by line. Text
// goes through jsonString, since a file name may hold quotes or backslashes.
std::string jsonReport(const std::string& file, const ImageInfo& i) {
    std::string o = "{\"file\":" + jsonString(file) + ",\"recognised\":true";
    o += ",\"width\":" + std::to_string(i.width);
    o += ",\"height\":" + std::to_string(i.height);
    o += ",\"bitsPerSample\":" + std::to_string(i.bitsPerSample);
    o += ",\"samplesPerPixel\":" + std::to_string(i.samplesPerPixel);
    o += ",\"photometric\":" + std::to_string(i.photometric);
    o += ",\"photometricName\":" + jsonString(photometricWord(i.photometric));
    o += ",\"xResolution\":" + jsonReal(i.xResolution);
    o += ",\"yResolution\":" + jsonReal(i.yResolution);
    o += ",\"resolutionUnit\":" + std::to_string(i.resolutionUnit);
    o += ",\"resolutionUnitName\":" + jsonString(resolutionUnitWord(i.resolutionUnit));
    o += ",\"colourMap\":" + jsonString(colourMapWords(i));
    return o + "}\n";
}

} // namespace

// Runs one job per file. A job returns its text instead of printing it, which lets runJobs keep
// the output in the order of the files however the threads finish. One failed file makes the exit
// code kExitFailed, but the others are still reported.
int runInfoCommand(const Options& options, const ModuleLibrary& module, Console& console) {
    // Only the tags are read, no rows, so the job leaves its progress slot unused.
    const bool ok = runJobs(options.files, options.jobs, console, [&](std::size_t index, ProgressSlot&) {
        const std::string& file = options.files[index];
        JobOutcome outcome;
        try {
            // The image lives only inside the try block, so each file's report is finished before
            // its image is destroyed.
            GeoSpotImage image(module, file);
            outcome.out = options.json ? jsonReport(file, image.info()) : textReport(file, image.info());
        } catch (const ImageError& e) {
            // Only ImageError is tied to the file here. Another standard exception passes on to
            // the worker in runJobs, which turns it into a failed outcome as well.
            outcome.ok = false;
            outcome.err = fileError(file, e.what());
            if (options.json) {
                // In JSON mode the failure goes to stdout too, besides the message on stderr, so
                // that a reader of stdout finds an object for this file. The flag is false also
                // when the file could not be opened at all.
                outcome.out = "{\"file\":" + jsonString(file) + ",\"recognised\":false,\"error\":" +
                              jsonString(e.what()) + "}\n";
            }
        }
        return outcome;
    });
    return ok ? kExitOk : kExitFailed;
}

} // namespace geospot_tool
