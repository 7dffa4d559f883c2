// One GeoSPOT image read through the module: the host file, the analyzer
// that recognised it and the reader that delivers its rows. Each image has
// objects of its own, so that images can be read on several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "BoundedWork.h"
#include "ImageErrors.h"
#include "ImageInfo.h"
#include "ImageNotes.h"
#include "ModuleLibrary.h"
#include "PixelFileVetting.h"
#include "PosixHostFile.h"
#include "RowStride.h"

namespace geospot_client {

// How rows are handed on: as the numbers the file stores (samples wider than
// a byte least significant byte first, whatever BYTEORDER says), or exactly
// as the module delivers them (the file's own byte order), for raw output
// and the checksum.
enum class RowForm { storedValues, asDelivered };

// Why the module delivers no rows of this image that a host can hold; empty when it does.
std::string rowsTrouble(const ImageInfo& info);

class GeoSpotImage {
public:
    // Recognises and opens the pixel file at path; throws NotAnImageError
    // when the module does not recognise it or it is no regular file (only
    // regular files outside the kernel's file systems reach the module), and
    // ImageError for other failures (pixel files of 4 GiB or more among them).
    GeoSpotImage(const ModuleLibrary& module, const std::string& path);
    ~GeoSpotImage();
    GeoSpotImage(const GeoSpotImage&) = delete;
    GeoSpotImage& operator=(const GeoSpotImage&) = delete;

    const ImageInfo& info() const { return imageInfo; }
    // The palette files, the samples' type and order and the warnings, read at open.
    const ImageNotes& notes() const { return imageNotes; }
    // RowForm::storedValues unless set otherwise.
    void setRowForm(RowForm form);
    RowForm form() const { return rowForm; }
    // Settles the size of a row; throws ImageError for images whose rows the
    // module does not deliver (band counts other than 1 and 3) or cannot be held.
    void requireRows();
    // Throws UnboundedWorkError for an image that would deliver far more than
    // its pixel file holds (see BoundedWork.h): work without bound for nothing.
    void refuseUnboundedWork() const { geospot_client::refuseUnboundedWork(imageInfo, pixelFileBytes); }
    std::uint64_t pixelFileSize() const { return pixelFileBytes; }
    std::size_t rowBytes() const { return rowSize; }  // after requireRows
    // Delivers the next row, row 0 first, into rowBytes() bytes, those the file
    // does not hold as 0, in the row form; throws ImageError.
    void readRow(std::int32_t row, std::uint8_t* buffer);
    // Moves past rows [from, to) as readRow would, without fetching their
    // pixels; from is the row readRow would deliver next (0: from the start).
    // scratch holds rowBytes() bytes and is left with no meaning.
    void passRows(std::int32_t from, std::int32_t to, std::uint8_t* scratch);

private:
    void queryTags();
    // The next row exactly as the module delivers it.
    void fetchRow(std::int32_t row, std::uint8_t* buffer);
    // The next row through the module, the host file advancing instead of reading.
    void passRow(std::int32_t row, std::uint8_t* scratch);

    PosixHostFile file;  // outlives the reader made on it
    std::unique_ptr<FileAnalyzer> analyzer;
    std::unique_ptr<FileReader> reader;
    ImageInfo imageInfo;
    ImageNotes imageNotes;
    RowForm rowForm = RowForm::storedValues;
    bool reorderSamples = false;
    std::uint64_t pixelFileBytes = 0;
    std::size_t rowSize = 0;
    bool rowsSettled = false;
    RowStride stride;
};

} // namespace geospot_client
