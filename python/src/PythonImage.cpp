#include "PythonImage.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "PackedSamples.h"

namespace geospot_python {

namespace py = pybind11;
using geospot_client::GeoSpotImage;
using geospot_client::ImageError;
using geospot_client::ImageInfo;
using geospot_client::PixelType;
using geospot_client::SampleFormat;

namespace {

RowLayout layoutOf(const ImageInfo& info, const SampleFormat& samples) {
    // Rows that are not the stored numbers (three bands of other than 8 bits)
    // or hold numbers no dtype gives (floats of 16 bits) are refused.
    if (!geospot_client::storedValuesTrouble(info, samples).empty()) return RowLayout::none;
    if (info.samplesPerPixel == 3) return RowLayout::asDelivered;
    if (info.samplesPerPixel != 1) return RowLayout::none;
    const int bits = info.bitsPerSample;
    if (bits == 8 || bits == 16 || bits == 32) return RowLayout::asDelivered;
    if (bits >= 1 && bits < 8) return RowLayout::unpacked;
    return RowLayout::none;
}

// Bytes of one array element.
std::size_t itemBytes(const ImageInfo& info) {
    if (info.samplesPerPixel == 1 && info.bitsPerSample == 16) return 2;
    if (info.samplesPerPixel == 1 && info.bitsPerSample == 32) return 4;
    return 1;
}

// What memory could not be had for, in the words of a failed read.
std::string outOfMemory(const std::string& what) {
    return "needs " + what + ", more memory than can be had; its header is likely wrong";
}

// A read of at least this many bytes is shared by threads, each reading a
// stretch of the rows through a reader of its own: one thread copies rows out
// of the page cache and into the array's fresh pages more slowly than numpy
// reads a file, and several do it side by side.
constexpr std::size_t kSharedReadBytes = 16 * 1024 * 1024;
constexpr std::int32_t kFewestRowsPerThread = 64;
constexpr unsigned kMostReadThreads = 8;

unsigned readThreadsFor(std::int32_t rows, std::size_t rowBytes, unsigned mostThreads) {
    if (rows <= 0 || static_cast<std::size_t>(rows) * rowBytes < kSharedReadBytes) return 1;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto byRows = static_cast<unsigned>(std::max(1, rows / kFewestRowsPerThread));
    return std::min({cores, byRows, mostThreads == 0 ? kMostReadThreads : mostThreads});
}

// What a reader opened again must find for the file to be the image being read.
struct ImageShape {
    int width, height, bits, bands;
    std::size_t rowBytes;
    std::uint64_t fileSize;
    SampleFormat samples;
    explicit ImageShape(const GeoSpotImage& i)
        : width(i.info().width), height(i.info().height), bits(i.info().bitsPerSample), bands(i.info().samplesPerPixel),
          rowBytes(i.rowBytes()), fileSize(i.pixelFileSize()), samples(i.notes().samples) {}
    bool operator==(const ImageShape& o) const {
        return width == o.width && height == o.height && bits == o.bits && bands == o.bands && rowBytes == o.rowBytes &&
               fileSize == o.fileSize && samples.type == o.samples.type && samples.order == o.samples.order;
    }
};

} // namespace

PythonImage::PythonImage(std::string path, const std::string& modulePath, bool force) : filePath(std::move(path)) {
    if (modulePath.empty()) fail("no reader module was named");
    try {
        module = std::make_unique<geospot_client::ModuleLibrary>(modulePath);
    } catch (const geospot_client::ModuleError& e) {
        fail(e.what());
    }
    try {
        image = std::make_unique<GeoSpotImage>(*module, filePath);
    } catch (const geospot_client::NotAnImageError& e) {
        throw NotAnImage(filePath, e.what(), e.systemError());
    } catch (const ImageError& e) {
        fail(e.what(), e.systemError());
    }
    if (!force) {
        try {
            image->refuseUnboundedWork();
        } catch (const geospot_client::UnboundedWorkError& e) {
            throw UnboundedWork(filePath + ": " + e.what() + " (force=True reads it anyway)");
        }
    }
    openedInfo = image->info();
    samples = image->notes().samples;
    headerWarnings = image->notes().warnings;
    layout = layoutOf(openedInfo, samples);
}

void PythonImage::close() {
    const std::lock_guard<std::mutex> one(reading);
    image.reset();  // before the module its code lives in
    module.reset();
}

void PythonImage::fail(const std::string& why, int systemError) const {
    throw ReadError(filePath, why, systemError);
}

void PythonImage::requireArrayLayout() const {
    if (layout != RowLayout::none) return;
    const ImageInfo& i = info();
    const std::string trouble = geospot_client::storedValuesTrouble(i, samples);
    if (!trouble.empty()) fail(trouble);
    if (i.samplesPerPixel != 1) {
        fail("has " + std::to_string(i.samplesPerPixel) + " bands; images of one band or of three bands can be read");
    }
    fail("has samples of " + std::to_string(i.bitsPerSample) +
         " bits, which no numpy type holds; one-band images of 1 to 8, 16 or 32 bits can be read");
}

py::tuple PythonImage::shape() const {
    const ImageInfo& i = info();
    if (i.threeBands()) return py::make_tuple(i.height, i.width, 3);
    return py::make_tuple(i.height, i.width);
}

py::dtype PythonImage::dtype() const {
    requireArrayLayout();
    // The host client hands on samples least significant byte first, whatever
    // the file's order: the numbers stored, in a dtype that says so.
    const char kind = samples.type == PixelType::signedInteger   ? 'i'
                      : samples.type == PixelType::floatingPoint ? 'f'
                                                                 : 'u';
    const std::size_t bytes = itemBytes(info());
    return py::dtype(std::string(bytes == 1 ? "|" : "<") + kind + std::to_string(bytes));
}

py::object PythonImage::palette() const {
    const ImageInfo& i = info();
    if (i.threeBands()) return py::none();
    py::array_t<std::uint8_t> colours({static_cast<py::ssize_t>(i.colourMap.size()), py::ssize_t{4}});
    auto entry = colours.mutable_unchecked<2>();
    for (py::ssize_t k = 0; k < entry.shape(0); ++k) {
        const geospot_client::Colour& c = i.colourMap[static_cast<std::size_t>(k)];
        entry(k, 0) = c.r;
        entry(k, 1) = c.g;
        entry(k, 2) = c.b;
        entry(k, 3) = 255;  // the module's fourth byte of every entry
    }
    return std::move(colours);
}

namespace {

// The number as geospot prints it and a header would write it: the shortest
// decimal that gives back the 32-bit value (0.04, not 0.03999999910593033).
py::float_ decimal(float value) { return py::float_(py::str(geospot_client::shortestReal(value))); }

} // namespace

py::tuple PythonImage::resolution() const {
    const ImageInfo& i = info();
    return py::make_tuple(decimal(i.xResolution), decimal(i.yResolution),
                          geospot_client::resolutionUnitWord(i.resolutionUnit));
}

py::tuple PythonImage::pixelSize() const {
    // In 32-bit reals, as the module holds the resolution: 1 / 0.04f is 25.
    const ImageInfo& i = info();
    return py::make_tuple(decimal(1.0f / i.xResolution), decimal(1.0f / i.yResolution),
                          geospot_client::resolutionUnitWord(i.resolutionUnit));
}

py::array PythonImage::read(std::int32_t start, std::int32_t stop, unsigned mostThreads) {
    requireArrayLayout();
    const ImageInfo& i = info();
    if (i.width < 0 || i.height < 0) fail("has a negative size in its header");
    const auto rows = static_cast<py::ssize_t>(std::max(stop - start, 0));
    std::vector<py::ssize_t> dims{rows, i.width};
    if (i.threeBands()) dims.push_back(3);
    const py::dtype type = dtype();
    py::array out;
    try {
        out = py::array(type, dims);
    } catch (const py::error_already_set& e) {
        if (!e.matches(PyExc_MemoryError)) throw;
        fail(outOfMemory(std::to_string(static_cast<std::uint64_t>(rows)) + " x " + std::to_string(i.width) +
                         (i.threeBands() ? " x 3" : "") + " samples of " + std::to_string(type.itemsize()) +
                         " bytes for its array"));
    }
    auto* data = static_cast<std::uint8_t*>(out.mutable_data());
    const std::size_t outRowBytes = static_cast<std::size_t>(i.width) * (i.threeBands() ? 3 : 1) * itemBytes(i);
    {
        py::gil_scoped_release released;
        const std::lock_guard<std::mutex> one(reading);
        readRows(start, start + static_cast<std::int32_t>(rows), data, outRowBytes, mostThreads);
    }
    return out;
}

void PythonImage::moveTo(std::int32_t row) {
    // The module delivers rows in order and starts over at row 0.
    const std::int32_t from = row >= nextRow ? nextRow : 0;
    nextRow = 0;  // until the rows are passed
    image->passRows(from, row, scratch.data());
    nextRow = row;
}

void PythonImage::readRows(std::int32_t start, std::int32_t stop, std::uint8_t* out, std::size_t outRowBytes,
                           unsigned mostThreads) {
    if (!image) fail("is closed");
    try {
        image->requireRows();
        const std::size_t rowBytes = image->rowBytes();
        if (layout == RowLayout::asDelivered && rowBytes != outRowBytes) {
            fail("delivers rows of " + std::to_string(rowBytes) + " bytes where " + std::to_string(outRowBytes) +
                 " were expected");
        }
        const unsigned threads = readThreadsFor(stop - start, rowBytes, mostThreads);
        // The image's own reader takes the last stretch, so that it stands at
        // `stop` for the next read, as after reading every row itself.
        const std::int32_t own = threads <= 1 ? start : start + (stop - start) / static_cast<std::int32_t>(threads) *
                                                                    static_cast<std::int32_t>(threads - 1);
        // A row of scratch only where one is used: for unpacking, and for the
        // rows passed over on the way to the own stretch.
        const bool passing = own != 0 && own != nextRow;
        const bool unpacking = layout == RowLayout::unpacked && stop > own;
        if ((passing || unpacking) && scratch.size() < std::max<std::size_t>(rowBytes, 1)) {
            try {
                scratch.resize(std::max<std::size_t>(rowBytes, 1));
            } catch (const std::bad_alloc&) {
                fail(outOfMemory("a row of " + std::to_string(rowBytes) + " bytes to read through"));
            }
        }
        std::vector<std::exception_ptr> failures(threads);
        const ImageShape shape(*image);
        std::vector<std::thread> helpers;
        // Joined on every way out, a failure to start one of them included.
        struct Joined {
            std::vector<std::thread>& pool;
            ~Joined() {
                for (std::thread& h : pool) {
                    if (h.joinable()) h.join();
                }
            }
        } joined{helpers};
        for (unsigned t = 0; t + 1 < threads; ++t) {
            const std::int32_t per = (stop - start) / static_cast<std::int32_t>(threads);
            const std::int32_t from = start + per * static_cast<std::int32_t>(t);
            helpers.emplace_back([this, t, from, per, out, outRowBytes, start, &failures, &shape] {
                try {
                    GeoSpotImage reader(*module, filePath);
                    reader.requireRows();
                    // The file is opened again: it must still be the image being read.
                    if (!(ImageShape(reader) == shape)) throw ImageError("changed while it was being read");
                    std::vector<std::uint8_t> rowScratch(std::max<std::size_t>(reader.rowBytes(), 1));
                    reader.passRows(0, from, rowScratch.data());
                    readStretch(reader, from, from + per, out + static_cast<std::size_t>(from - start) * outRowBytes,
                                outRowBytes, rowScratch);
                } catch (...) {
                    failures[t] = std::current_exception();
                }
            });
        }
        try {
            moveTo(own);
            readStretch(*image, own, stop, out + static_cast<std::size_t>(own - start) * outRowBytes, outRowBytes,
                        scratch);
            nextRow = stop;
        } catch (...) {
            failures[threads - 1] = std::current_exception();
        }
        for (std::thread& h : helpers) h.join();
        for (const std::exception_ptr& f : failures) {
            if (f) std::rethrow_exception(f);
        }
    } catch (const ImageError& e) {
        nextRow = 0;
        fail(e.what(), e.systemError());
    } catch (const std::bad_alloc&) {
        nextRow = 0;
        fail("ran out of memory while its rows were read");
    }
}

void PythonImage::readStretch(GeoSpotImage& reader, std::int32_t start, std::int32_t stop, std::uint8_t* out,
                              std::size_t outRowBytes, std::vector<std::uint8_t>& rowScratch) const {
    const auto width = static_cast<std::size_t>(info().width);
    for (std::int32_t y = start; y < stop; ++y) {
        std::uint8_t* row = out + static_cast<std::size_t>(y - start) * outRowBytes;
        if (layout == RowLayout::asDelivered) {
            reader.readRow(y, row);
        } else {
            reader.readRow(y, rowScratch.data());
            geospot_client::unpackSamples(rowScratch.data(), static_cast<unsigned>(info().bitsPerSample), width, row);
        }
    }
}

} // namespace geospot_python
