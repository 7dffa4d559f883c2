/*
 * Gives each worker its own position in one image file, so that workers can read different rows at
 * the same time. read and readAgain both go through fetch, which finds or opens the worker's
 * reader, passes over the rows before those wanted and then reads. Readers only move forward, so
 * each worker must ask in ascending order. The workers share the atomic count of rows behind the
 * progress bar.
 */
#include "ImageRows.h"

#include <utility>

#include "EveryRow.h"
#include "Interrupt.h"

using geospot_client::GeoSpotImage;
using geospot_client::ImageError;
using geospot_client::ImageInfo;
using geospot_client::ModuleLibrary;
using geospot_client::SampleFormat;

namespace geospot_tool {

namespace {

bool sameLayout(const ImageInfo& a, const ImageInfo& b) {
    return a.width == b.width && a.height == b.height && a.bitsPerSample == b.bitsPerSample &&
           a.samplesPerPixel == b.samplesPerPixel;
}

bool sameSamples(const SampleFormat& a, const SampleFormat& b) { return a.type == b.type && a.order == b.order; }

} // namespace

ImageRows::ImageRows(const ModuleLibrary& library, std::string file, GeoSpotImage& image, ProgressSlot& slot,
                     unsigned workers, const char* interrupted)
    : module(library), path(std::move(file)), first(image), progress(slot), interruptedText(interrupted),
      readers(workers == 0 ? 1 : workers) {
    // The caller keeps ownership of this image; own stays null for worker 0.
    readers[0].image = &first;
}

ImageRows::Reader& ImageRows::readerOf(unsigned worker) {
    Reader& r = readers.at(worker);
    if (r.image == nullptr) {
        r.own = std::make_unique<GeoSpotImage>(module, path);
        // Every reader must deliver rows in the form of the first, or the workers' rows would not
        // fit together.
        r.own->setRowForm(first.form());
        r.own->requireRows();
        // The file is opened again: it must still be the image being converted.
        if (!sameLayout(r.own->info(), first.info()) || r.own->rowBytes() != first.rowBytes() ||
            r.own->pixelFileSize() != first.pixelFileSize() ||
            !sameSamples(r.own->notes().samples, first.notes().samples)) {
            throw ImageError("changed while it was being converted");
        }
        // Set only after all checks, so a reader that failed them is opened afresh if asked again.
        r.image = r.own.get();
    }
    return r;
}

void ImageRows::fetch(unsigned worker, std::int32_t firstRow, std::uint32_t count, std::uint8_t* into) {
    if (interruptSignal() != 0) throw ImageError(interruptedText);
    Reader& r = readerOf(worker);
    const std::size_t rowBytes = first.rowBytes();
    if (firstRow < r.next) throw ImageError("rows asked for out of order");
    // With next at 64 and row 128 wanted, rows 64 to 127 are passed over first.
    if (firstRow > r.next) {
        r.scratch.resize(rowBytes == 0 ? 1 : rowBytes);
        r.image->passRows(r.next, firstRow, r.scratch.data());
    }
    for (std::uint32_t i = 0; i < count; ++i) r.image->readRow(firstRow + static_cast<std::int32_t>(i), into + i * rowBytes);
    r.next = firstRow + static_cast<std::int32_t>(count);
}

void ImageRows::readAgain(unsigned worker, std::int32_t firstRow, std::uint32_t count, std::uint8_t* into) {
    fetch(worker, firstRow, count, into);
}

void ImageRows::read(unsigned worker, std::int32_t firstRow, std::uint32_t count, std::uint8_t* into) {
    fetch(worker, firstRow, count, into);
    const std::uint64_t before = rowsRead.fetch_add(count);
    const std::uint64_t height = static_cast<std::uint64_t>(first.info().height);
    const std::uint64_t every = kProgressEveryEncodedRows;
    // Updates when the count crosses a multiple of 64: going from 60 to 68 does (0 becomes 1),
    // from 64 to 72 does not.
    if ((before + count) / every != before / every) progress.set(before + count, height);
}

} // namespace geospot_tool
