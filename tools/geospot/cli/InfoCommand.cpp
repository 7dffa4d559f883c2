// geospot info: recognition and the tags of each file, one line per file or
// the whole block with -v; the palette file read, its colours with
// --palette, per-band statistics with --stats.
#include <geospot/ImageTags.h>

#include <string>

#include "BandStats.h"
#include "Commands.h"
#include "EveryRow.h"
#include "GeoSpotImage.h"
#include "ImageNotes.h"
#include "JobRunner.h"
#include "Json.h"
#include "PixelModel.h"
#include "PrintableText.h"

using geospot_client::ByteOrder;
using geospot_client::Colour;
using geospot_client::GeoSpotImage;
using geospot_client::ImageError;
using geospot_client::ImageInfo;
using geospot_client::ImageNotes;
using geospot_client::ModuleLibrary;
using geospot_client::PixelType;
using geospot_client::byteOrderName;
using geospot_client::byteOrderWords;
using geospot_client::photometricWord;
using geospot_client::pixelTypeName;
using geospot_client::pixelTypeWords;
using geospot_client::resolutionUnitWord;
using geospot_client::rowsTrouble;
using geospot_client::shortestReal;

namespace geospot_tool {

namespace {

// The colour map as a JSON word, kept stable for scripts.
std::string colourMapWord(const ImageInfo& i) {
    if (i.threeBands()) return "none (RGB image)";
    return i.greyRampMap() ? "grey ramp" : "palette of 256 colours";
}

// Where the colour map of a single-band image comes from, in words.
std::string colourMapOrigin(const ImageInfo& i, const ImageNotes& notes) {
    // The order of the tests matters. A map that is no grey ramp can only be told as coming from
    // paletteFile. A ramp has three possible origins: a palette was ignored, a palette file itself
    // held a ramp, or there was no file.
    if (!i.greyRampMap()) return "from " + notes.paletteFile;
    if (!notes.ignoredPalette.empty()) return notes.ignoredPalette + " ignored: " + notes.ignoredWhy;
    if (!notes.paletteFile.empty()) return "from " + notes.paletteFile;
    return "no palette file";
}

// Bands are settled first, because colourMapOrigin speaks of a single-band image only. For one
// band, colourOf decides between palette and grey, and the map then only explains that choice.
std::string colourWords(const ImageInfo& i, const ImageNotes& notes) {
    if (i.threeBands()) return "RGB";
    if (i.samplesPerPixel != 1) return "no rows (the module delivers rows of 1 or 3 bands)";
    const std::string origin = colourMapOrigin(i, notes);
    if (colourOf(i, notes) == ColourModel::palette) return "palette colour " + origin;
    if (i.greyRampMap()) return "grey ramp (" + origin + ")";
    // Reached when the map holds colours but colourOf does not choose palette; the bit depth and
    // pixel type are named so that the user sees which samples the colours were not used for.
    return "grey (the colours " + origin + " are not used for " + std::to_string(i.bitsPerSample) + "-bit " +
           pixelTypeWords(notes.samples.type) + " samples)";
}

// What the pixels are, in the words of the TIFF codes: the module answers
// palette colour for every single band, grey ones too.
const char* colourName(ColourModel colour) {
    switch (colour) {
    case ColourModel::rgb: return "RGB";
    case ColourModel::grey: return "grey";
    // Leaves the switch for the return below, so every path gives a string. Without a default
    // label, a compiler can warn when a new ColourModel is not handled here.
    case ColourModel::palette: break;
    }
    return "palette colour";
}

// Why the module delivers no rows, in words; empty when it does.
std::string rowsNote(const ImageInfo& i) {
    // The first reason found wins: an image of 2 bands and height 0 is told by its bands. Callers
    // take an empty text to mean that rows are delivered.
    if (i.samplesPerPixel != 1 && i.samplesPerPixel != 3) return "the module delivers rows of 1 or 3 bands";
    if (i.height == 0) return "NROWS 0";
    if (i.width == 0) return "NCOLS 0";
    return rowsTrouble(i);
}

// "(signed integers, most significant byte first)" where the samples are not
// unsigned and least significant byte first; empty otherwise.
std::string sampleWords(const ImageInfo& i, const ImageNotes& notes) {
    // Any text returned starts with a space, so lineReport can append it straight after the bits;
    // ordinary samples add nothing at all.
    std::string words;
    if (notes.samples.type == PixelType::signedInteger) words = "signed integers";
    if (notes.samples.type == PixelType::floatingPoint) words = "floating point";
    // A sample of 8 bits or fewer has no order of bytes to tell, so an 8-bit unsigned image marked
    // msbFirst still gives an empty text, while a 16-bit one gets the words.
    if (notes.samples.order == ByteOrder::msbFirst && i.bitsPerSample > 8) {
        words += (words.empty() ? "" : ", ") + std::string(byteOrderWords(ByteOrder::msbFirst));
    }
    return words.empty() ? words : " (" + words + ")";
}

const char* unitAbbreviation(std::int32_t unit) {
    switch (unit) {
    case image_tags::unitInch: return "pixels/inch";
    case image_tags::unitCentimetre: return "pixels/cm";
    // Serves both an image without a unit and an unknown unit code; resolutionWords tells these
    // two apart.
    default: return "pixels/unit";
    }
}

std::string resolutionWords(float value, std::int32_t unit) {
    const std::string v = shortestReal(value);
    switch (unit) {
    case image_tags::unitInch: return v + " pixels per inch";
    case image_tags::unitCentimetre: return v + " pixels per centimetre";
    case image_tags::unitNone: return v + " pixels per unit (no absolute unit)";
    // An unknown code is shown as its number, so unit 7 ends in "pixels per unit 7" rather than
    // being passed off as one of the known units.
    default: return v + " pixels per unit " + std::to_string(unit);
    }
}

std::string lineReport(const std::string& file, const ImageInfo& i, const ImageNotes& notes) {
    const std::string bands = std::to_string(i.samplesPerPixel) + (i.samplesPerPixel == 1 ? " band" : " bands");
    const std::string bits = std::to_string(i.bitsPerSample) + (i.bitsPerSample == 1 ? " bit" : " bits");
    // Equal resolutions are written once, different ones as "X x Y"; the comparison is exact, so
    // values that differ only slightly are both shown.
    const std::string resolution = i.xResolution == i.yResolution
                                       ? shortestReal(i.xResolution)
                                       : shortestReal(i.xResolution) + " x " + shortestReal(i.yResolution);
    return printable(file) + ": " + std::to_string(i.width) + " x " + std::to_string(i.height) + ", " + bands +
           " of " + bits + sampleWords(i, notes) + ", " +
           printable(colourWords(i, notes)) + ", " +
           resolution + " " + unitAbbreviation(i.resolutionUnit) + "\n";
}

std::string blockReport(const std::string& file, const ImageInfo& i, const ImageNotes& notes) {
    auto line = [](const char* name, const std::string& value) {
        std::string l = "  ";
        l += name;
        // Values start in column 21, counted from 0: "width" with its indent takes 7 characters
        // and gets 14 spaces, "samples per pixel" takes 19 and gets 2. A name too long for the
        // column still gets one space; without that case the unsigned subtraction would wrap.
        l.append(l.size() < 21 ? 21 - l.size() : 1, ' ');
        return l + value + "\n";
    };
    std::string out = printable(file) + ": GeoSPOT image\n";
    out += line("width", std::to_string(i.width) + " pixels");
    out += line("height", std::to_string(i.height) + " pixels");
    out += line("bits per sample", std::to_string(i.bitsPerSample));
    out += line("samples per pixel", std::to_string(i.samplesPerPixel));
    const std::string colour = colourName(colourOf(i, notes));
    const std::string answer = photometricWord(i.photometric);
    // Both sides are std::string, so the words are compared and not their addresses. Where they
    // differ, as for a grey image that the module answers as palette colour, both are shown and
    // the number stays with the module's answer.
    out += line("photometric", colour == answer ? colour + " (" + std::to_string(i.photometric) + ")"
                                                : colour + " (the module answers " + answer + ", " +
                                                      std::to_string(i.photometric) + ")");
    const PixelType type = notes.samples.type;
    out += line("pixel type", std::string(pixelTypeWords(type)) +
                                  (type == PixelType::signedInteger   ? " (PIXELTYPE SIGNEDINT)"
                                   : type == PixelType::floatingPoint ? " (PIXELTYPE FLOAT)"
                                                                      : ""));
    const ByteOrder order = notes.samples.order;
    out += line("byte order", std::string(byteOrderWords(order)) + (order == ByteOrder::msbFirst ? " (BYTEORDER M)" : ""));
    // The same text decides and explains: empty means delivered, otherwise it is the reason in
    // brackets. jsonReport uses rowsNote the same way, so the two reports agree.
    const std::string why = rowsNote(i);
    out += line("rows", why.empty() ? "delivered" : "none (" + why + ")");
    out += line("x resolution", resolutionWords(i.xResolution, i.resolutionUnit));
    out += line("y resolution", resolutionWords(i.yResolution, i.resolutionUnit));
    out += line("resolution unit",
                std::string(resolutionUnitWord(i.resolutionUnit)) + " (" + std::to_string(i.resolutionUnit) + ")");
    if (i.threeBands()) {
        out += line("colour map", "none (RGB image)");
    } else {
        const std::string origin = printable(colourMapOrigin(i, notes));
        out += line("colour map", i.greyRampMap() ? "grey ramp, index i is grey i (" + origin + ")"
                                                  : "256 colours " + origin);
        out += line("palette file", notes.paletteFile.empty() ? "none" : printable(notes.paletteFile));
    }
    return out;
}

// Goes below either text report, hence the same two-space indent as the lines of blockReport. A
// grey ramp is listed entry by entry like any other map.
std::string paletteText(const ImageInfo& i) {
    if (i.threeBands()) return "  colour map: none (RGB image)\n";
    std::string out = "  colour map (index: red green blue):\n";
    for (std::size_t k = 0; k < i.colourMap.size(); ++k) {
        const Colour& c = i.colourMap[k];
        out += "    " + std::to_string(k) + ": " + std::to_string(c.r) + " " + std::to_string(c.g) + " " +
               std::to_string(c.b) + "\n";
    }
    return out;
}

// An array of [red,green,blue] arrays in which the position is the index: a map starting with
// black and then grey 1 begins [[0,0,0],[1,1,1]. Three bands give null, so the key is still
// present when --palette was asked for.
std::string paletteJson(const ImageInfo& i) {
    if (i.threeBands()) return "null";
    std::string out = "[";
    for (std::size_t k = 0; k < i.colourMap.size(); ++k) {
        const Colour& c = i.colourMap[k];
        out += (k == 0 ? "[" : ",[") + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "]";
    }
    return out + "]";
}

// Empty means there is nothing to tell; null lets a script see that without comparing strings.
std::string jsonOrNull(const std::string& text) { return text.empty() ? "null" : jsonString(text); }

// Gives one object on one line for each file. Names go through jsonString and not printable, as
// JSON has its own escapes. The palette and stats keys are left out unless their option was given,
// so stats may be empty without --stats.
std::string jsonReport(const std::string& file, const ImageInfo& i, const ImageNotes& notes, const Options& o,
                       const std::vector<BandStat>& stats) {
    std::string j = "{\"file\":" + jsonString(file) + ",\"recognised\":true";
    j += ",\"width\":" + std::to_string(i.width);
    j += ",\"height\":" + std::to_string(i.height);
    j += ",\"bitsPerSample\":" + std::to_string(i.bitsPerSample);
    j += ",\"samplesPerPixel\":" + std::to_string(i.samplesPerPixel);
    j += ",\"photometric\":" + std::to_string(i.photometric);
    // Taken from colourOf, while the number before it is the module's own answer; for a grey
    // single band the two can therefore name different things.
    j += ",\"photometricName\":" + jsonString(colourName(colourOf(i, notes)));
    j += ",\"pixelType\":" + jsonString(pixelTypeName(notes.samples.type));
    j += ",\"byteOrder\":" + jsonString(byteOrderName(notes.samples.order));
    const std::string why = rowsNote(i);
    j += std::string(",\"rowsDelivered\":") + (why.empty() ? "true" : "false");
    j += ",\"rowsNote\":" + jsonOrNull(why);
    j += ",\"xResolution\":" + jsonReal(i.xResolution);
    j += ",\"yResolution\":" + jsonReal(i.yResolution);
    j += ",\"resolutionUnit\":" + std::to_string(i.resolutionUnit);
    j += ",\"resolutionUnitName\":" + jsonString(resolutionUnitWord(i.resolutionUnit));
    j += ",\"colourMap\":" + jsonString(colourMapWord(i));
    j += ",\"paletteFile\":" + jsonOrNull(notes.paletteFile);
    j += ",\"ignoredPaletteFile\":" + jsonOrNull(notes.ignoredPalette);
    j += ",\"warnings\":[";
    for (std::size_t k = 0; k < notes.warnings.size(); ++k) j += (k == 0 ? "" : ",") + jsonString(notes.warnings[k]);
    j += "]";
    if (o.palette) j += ",\"palette\":" + paletteJson(i);
    if (o.stats) j += ",\"stats\":" + statsJson(stats);
    return j + "}\n";
}

// readyForEveryRow has to come first: it settles the rows, and without force it refuses unbounded
// work before any row is read. Its ImageError passes through to the job, as does the one for an
// interrupt.
std::vector<BandStat> statsOf(GeoSpotImage& image, bool force, ProgressSlot& progress) {
    readyForEveryRow(image, force);
    BandStats stats(image.info(), image.notes().samples);
    // Each call gets the same row buffer, overwritten by the next row, so a pointer to it must not
    // be kept.
    forEachRow(image, progress, kProgressEveryRows, "interrupted", [&](const std::uint8_t* row) { stats.addRow(row); });
    return stats.result();
}

} // namespace

// Each file is a job of its own that collects its text in a JobOutcome instead of writing to the
// console. An ImageError is turned into a failed outcome inside the job, so it does not leave the
// lambda.
int runInfoCommand(const Options& o, const ModuleLibrary& module, Console& console) {
    const bool ok = runJobs(o.files, o.jobs, console, [&](std::size_t index, ProgressSlot& progress) {
        const std::string& file = o.files[index];
        JobOutcome outcome;
        bool recognised = false;  // a failure after recognition, of the statistics, says so
        try {
            GeoSpotImage image(module, file);
            // Reached only if the constructor did not throw; an ImageError from opening the file
            // leaves this false.
            recognised = true;
            const ImageInfo& info = image.info();
            const ImageNotes& notes = image.notes();
            outcome.err = warningLines(file, notes);
            std::vector<BandStat> stats;
            // Runs before any report is built, so if the statistics fail, outcome.out holds no
            // report that looks complete.
            if (o.stats) stats = statsOf(image, o.force, progress);
            if (o.json) {
                // JSON takes precedence: with --json, -v changes nothing.
                outcome.out = jsonReport(file, info, notes, o, stats);
            } else {
                outcome.out = o.verbose ? blockReport(file, info, notes) : lineReport(file, info, notes);
                if (o.palette) outcome.out += paletteText(info);
                if (o.stats) outcome.out += statsText(info, stats);
            }
        } catch (const ImageError& e) {
            outcome.ok = false;
            // Appended, so the warnings gathered before the failure are still shown ahead of it.
            outcome.err += fileError(file, e.what());
            if (o.json) {
                // A failed file still gets its object on standard output, so a script can match
                // results to inputs. With --stats interrupted it says recognised true along with
                // the error.
                outcome.out = "{\"file\":" + jsonString(file) + ",\"recognised\":" + (recognised ? "true" : "false") +
                              ",\"error\":" + jsonString(e.what()) + "}\n";
            }
        }
        return outcome;
    });
    return ok ? kExitOk : kExitFailed;
}

} // namespace geospot_tool
