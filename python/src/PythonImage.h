// One GeoSPOT image opened through the module for Python: its attributes,
// and its rows as numpy arrays.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "GeoSpotImage.h"
#include "ModuleLibrary.h"

namespace geospot_python {

// Raised in Python as geospot.Error, geospot.NotAnImage and
// geospot.ReadError; the message begins with the file's name. Where the file
// system refused, systemError() is its errno value and Python's exception is
// also the OSError for it (geospot/_errors.py).
struct Error : std::runtime_error {
    explicit Error(const std::string& what) : std::runtime_error(what) {}
    Error(const std::string& file, const std::string& why, int systemError)
        : std::runtime_error(file + ": " + why), failedFile(file), error(systemError) {}
    const std::string& file() const noexcept { return failedFile; }
    int systemError() const noexcept { return error; }

private:
    std::string failedFile;
    int error = 0;
};
struct NotAnImage : Error {
    using Error::Error;
};
struct ReadError : Error {
    using Error::Error;
};
// An image that would deliver far more than its pixel file holds; raised in
// Python as geospot.UnboundedWork, a ReadError.
struct UnboundedWork : ReadError {
    using ReadError::ReadError;
};

// How the module's rows become array rows.
enum class RowLayout {
    asDelivered,  // the rows as the client hands them on are the array row: 8, 16 and 32 bits, three bands of 8
    unpacked,     // 1 to 7 bits: each sample spread into a byte
    none,         // no numpy type holds the samples, or the rows are not the samples stored
};

class PythonImage {
public:
    // Loads the module at modulePath and opens the pixel file at path; throws
    // NotAnImage or ReadError, and unless forced UnboundedWork for an image
    // that would deliver far more than its pixel file holds. Runs without the GIL.
    PythonImage(std::string path, const std::string& modulePath, bool force = false);

    const std::string& path() const { return filePath; }
    // What the module told at open; still known after close.
    const geospot_client::ImageInfo& info() const { return openedInfo; }
    // How the header says the samples are stored (PIXELTYPE, BYTEORDER).
    const geospot_client::SampleFormat& sampleFormat() const { return samples; }
    // What the header or palette file says that the module does not follow, one sentence each.
    const std::vector<std::string>& warnings() const { return headerWarnings; }
    pybind11::tuple shape() const;
    pybind11::dtype dtype() const;
    pybind11::object palette() const;  // None for three bands
    pybind11::tuple resolution() const;
    pybind11::tuple pixelSize() const;  // 1 / resolution, in its unit

    // Rows [start, stop) of the image; throws ReadError. The GIL is released
    // while the module delivers them.
    // mostThreads: 0 for the default share, else at most that many threads.
    pybind11::array read(std::int32_t start, std::int32_t stop, unsigned mostThreads = 0);
    // Lets the reader, the pixel file and the module go; later reads raise
    // ReadError. Runs without the GIL.
    void close();
    bool closed() const { return !image; }

private:
    [[noreturn]] void fail(const std::string& why, int systemError = 0) const;
    void requireArrayLayout() const;
    // Brings the module to row `row` without fetching what lies before it.
    void moveTo(std::int32_t row);
    void readRows(std::int32_t start, std::int32_t stop, std::uint8_t* out, std::size_t outRowBytes,
                  unsigned mostThreads);
    // Rows [start, stop) through `reader`, which stands at start, into out.
    void readStretch(geospot_client::GeoSpotImage& reader, std::int32_t start, std::int32_t stop, std::uint8_t* out,
                     std::size_t outRowBytes, std::vector<std::uint8_t>& rowScratch) const;

    std::string filePath;
    std::unique_ptr<geospot_client::ModuleLibrary> module;  // outlives the image read through it
    std::unique_ptr<geospot_client::GeoSpotImage> image;  // null once closed
    geospot_client::ImageInfo openedInfo;
    geospot_client::SampleFormat samples;
    std::vector<std::string> headerWarnings;
    RowLayout layout = RowLayout::none;
    std::mutex reading;               // one read at a time: a reader serves one thread
    std::int32_t nextRow = 0;         // the row the module delivers next; 0 starts over
    std::vector<std::uint8_t> scratch;  // a delivered row, for unpacking and for rows passed over
};

} // namespace geospot_python
