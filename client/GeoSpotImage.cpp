/*
 * Opens a pixel file through the module and delivers its rows in order. The constructor has an
 * analyzer recognise the host file, makes a reader on it and copies the tags into imageInfo, from
 * which the notes are drawn. requireRows must then settle the row size before readRow or passRows
 * can fetch anything. Both reach the module through fetchRow, which also feeds the stride that
 * lets passRows move the host file on its own. Exceptions from recognising, opening and reading
 * come out as ImageError.
 */
#include "GeoSpotImage.h"

#include <geospot/HostCodes.h>
#include <geospot/ImageTags.h>
#include <geospot/Limits.h>

#include <cstring>

#include "RecognitionAdvice.h"

namespace geospot_client {

using namespace image_tags;

GeoSpotImage::GeoSpotImage(const ModuleLibrary& module, const std::string& path) : file(path) {
    file.adopt(openPixelFile(path, pixelFileBytes));

    analyzer = module.newAnalyzer();
    if (!analyzer) throw ImageError("the module could not make an analyzer");
    int recognised = 0;
    try {
        recognised = analyzer->identify(&file, nullptr);
    } catch (...) {
        throw ImageError("the module failed while recognising it");
    }
    if (recognised != host_codes::recognised) {
        // Told apart from the failure above: here the module ran to its end and did not recognise
        // the file.
        throw NotAnImageError(notAnImageWhy(path, pixelFileBytes));
    }

    try {
        reader.reset(analyzer->createReader(&file));
        if (!reader) throw ImageError("the module could not make a reader");
        if (reader->open(0) != host_codes::succeeded) throw ImageError("the module could not open the image");
        queryTags();
    } catch (const ImageError&) {
        // Passed on as it is, or the handler below would replace its specific message with the
        // general one.
        throw;
    } catch (...) {
        throw ImageError("the module failed while opening the image");
    }
    // Comes after queryTags, because the band count and the colour map decide what is said about
    // the palette files.
    imageNotes = notesOn(path, imageInfo);
}

std::string rowsTrouble(const ImageInfo& i) {
    if (i.samplesPerPixel != 1 && i.samplesPerPixel != 3) {
        return "has " + std::to_string(i.samplesPerPixel) +
               " bands; the rows of images of one band or of three bands can be read";
    }
    // Tested before rowBytes is called, which gives 0 for a negative width and would let it pass
    // as a short row.
    if (i.width < 0 || i.height < 0 || i.bitsPerSample < 0) return "has a negative size in its header";
    const std::uint64_t bytes = i.rowBytes();
    if (bytes > host_limits::kLargestRowBytes) return "has rows too long to read (" + std::to_string(bytes) + " bytes)";
    return {};
}

void GeoSpotImage::requireRows() {
    const std::string trouble = rowsTrouble(imageInfo);
    if (!trouble.empty()) throw ImageError(trouble);
    rowSize = static_cast<std::size_t>(imageInfo.rowBytes());
    reorderSamples = rowForm == RowForm::storedValues && needsReordering(imageInfo, imageNotes.samples);
    rowsSettled = true;
}

void GeoSpotImage::setRowForm(RowForm form) {
    rowForm = form;
    // Before requireRows has run, only the form is kept; requireRows works out the reordering
    // itself.
    if (rowsSettled) reorderSamples = rowForm == RowForm::storedValues && needsReordering(imageInfo, imageNotes.samples);
}

// Members go in reverse order, so the reader is gone before the host file it reads. The module
// library is not held here and has to stay loaded until then.
GeoSpotImage::~GeoSpotImage() = default;

void GeoSpotImage::queryTags() {
    ImageInfo& i = imageInfo;
    auto intTag = [this](int tag, std::int32_t& value, const char* what) {
        if (reader->getTag(tag, &value) != host_codes::succeeded)
            throw ImageError(std::string("the module does not tell its ") + what);
    };
    auto realTag = [this](int tag, float& value, const char* what) {
        if (reader->getTag(tag, &value) != host_codes::succeeded)
            throw ImageError(std::string("the module does not tell its ") + what);
    };
    intTag(imageWidth, i.width, "width");
    intTag(imageLength, i.height, "height");
    intTag(bitsPerSample, i.bitsPerSample, "bits per sample");
    intTag(samplesPerPixel, i.samplesPerPixel, "samples per pixel");
    intTag(photometricInterpretation, i.photometric, "photometric interpretation");
    realTag(xResolution, i.xResolution, "horizontal resolution");
    realTag(yResolution, i.yResolution, "vertical resolution");
    intTag(resolutionUnit, i.resolutionUnit, "resolution unit");
    const ColorMapEntry* entries = nullptr;  // red, green, blue and a fourth byte
    // A three-band image may lack a map, which then stays all black; any other image without one
    // is refused.
    if (reader->getTag(colorMap, &entries) == host_codes::succeeded && entries != nullptr) {
        for (std::size_t k = 0; k < i.colourMap.size(); ++k) {
            i.colourMap[k] = Colour{entries[k].c0, entries[k].c1, entries[k].c2};
        }
    } else if (!i.threeBands()) {
        throw ImageError("the module does not tell its colour map");
    }
}

void GeoSpotImage::readRow(std::int32_t row, std::uint8_t* buffer) {
    fetchRow(row, buffer);
    // Done here and not in fetchRow, so that rows merely passed over are spared the work.
    if (reorderSamples) reverseSampleBytes(buffer, rowSize, imageInfo.bitsPerSample);
}

void GeoSpotImage::fetchRow(std::int32_t row, std::uint8_t* buffer) {
    // Until requireRows has run rowSize is 0, and the clearing below would cover nothing.
    if (!rowsSettled) throw ImageError("rows were read before their size was settled");
    // A header's TOTALROWBYTES may have the module store less of a one-band
    // row than its samples take: the rest must read as 0, not as whatever the
    // buffer held. Three-band rows are stored whole.
    if (!imageInfo.threeBands()) std::memset(buffer, 0, rowSize);
    int delivered = 0;
    try {
        delivered = reader->readRow(row, buffer);
    } catch (...) {
        throw ImageError("row " + std::to_string(row) + " could not be read: the module failed");
    }
    if (delivered != host_codes::succeeded) {
        // With no read error on record the file is taken to have ended early; otherwise the errno
        // value goes into both the message and the exception.
        const int why = file.lastReadError();
        throw ImageError("row " + std::to_string(row) + " could not be read: " +
                             (why == 0 ? std::string("the pixel file ends early") : std::string(std::strerror(why))),
                         why);
    }
    // Reached only after a row was delivered, so a failed read leaves no position behind in the
    // stride.
    stride.delivered(row, file.tell());
}

void GeoSpotImage::passRows(std::int32_t from, std::int32_t to, std::uint8_t* scratch) {
    // Row 0 goes through the module, which starts over there, and so do rows
    // until the stride is known; the rest are passed by moving the host file.
    std::int32_t y = from;
    // If the stride becomes known after row 1, passing rows 0 to 10 sends rows 0 and 1 through the
    // module and then advances 8 strides at once. An empty range does nothing.
    for (; y < to && (y == 0 || !stride.known()); ++y) passRow(y, scratch);
    if (y < to) file.advance(static_cast<std::uint64_t>(to - y) * stride.bytes());
}

void GeoSpotImage::passRow(std::int32_t row, std::uint8_t* scratch) {
    // The destructor switches reading back on even when fetchRow throws; otherwise later rows
    // would be passed over instead of read.
    struct Passing {
        PosixHostFile& f;
        explicit Passing(PosixHostFile& file) : f(file) { f.passReads(true); }
        ~Passing() { f.passReads(false); }
        Passing(const Passing&) = delete;
        Passing& operator=(const Passing&) = delete;
    } passing(file);
    fetchRow(row, scratch);
}

} // namespace geospot_client
