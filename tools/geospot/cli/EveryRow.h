// How the commands that read every row of an image get it ready and read
// its rows: row 0 first, through one row buffer, stopping at an interrupt,
// telling progress as it goes.
#pragma once

#include <cstdint>
#include <string>

#include "GeoSpotImage.h"
#include "Interrupt.h"
#include "ProgressBar.h"
#include "RowBuffer.h"

namespace geospot_tool {

// Rows between progress updates where a row costs little beyond its reading.
inline constexpr std::int32_t kProgressEveryRows = 256;
// Rows between progress updates of a conversion: a row costs its encoding too.
inline constexpr std::int32_t kProgressEveryEncodedRows = 64;
// What an interrupted conversion says: its temporary output is removed.
inline constexpr char kConversionInterrupted[] = "interrupted; no output was written";

// Settles the rows of image for reading every one of them and, unless forced,
// refuses an image that would deliver far more than its pixel file holds;
// throws ImageError.
inline void readyForEveryRow(geospot_client::GeoSpotImage& image, bool force) {
    image.requireRows();
    if (force) return;
    try {
        image.refuseUnboundedWork();
    } catch (const geospot_client::UnboundedWorkError& e) {
        throw geospot_client::ImageError(std::string(e.what()) + " (--force reads it anyway)");
    }
}

// Hands each row of image (made ready as above) to use in turn,
// as a pointer to rowBytes() bytes; sets progress at every `every`th row.
// Throws ImageError(interrupted) once an interrupt has come, and whatever
// readRow and use throw.
template <typename UseRow>
void forEachRow(geospot_client::GeoSpotImage& image, ProgressSlot& progress, std::int32_t every, const char* interrupted,
                UseRow&& use) {
    RowBuffer row(image.rowBytes());
    const std::int32_t rows = image.info().height;
    for (std::int32_t y = 0; y < rows; ++y) {
        if (interruptSignal() != 0) throw geospot_client::ImageError(interrupted);
        image.readRow(y, row.data());
        use(static_cast<const std::uint8_t*>(row.data()));
        if (y % every == 0) progress.set(static_cast<std::uint64_t>(y), static_cast<std::uint64_t>(rows));
    }
}

} // namespace geospot_tool
