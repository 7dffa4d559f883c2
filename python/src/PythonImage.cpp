#include "PythonImage.h"

#include <algorithm>

#include "PackedSamples.h"

namespace geospot_python {

namespace py = pybind11;
using geospot_tool::GeoSpotImage;
using geospot_tool::ImageError;
using geospot_tool::ImageInfo;

namespace {

RowLayout layoutOf(const ImageInfo& info) {
    if (info.samplesPerPixel == 3) return RowLayout::asDelivered;  // a byte per band, whatever NBITS says
    if (info.samplesPerPixel != 1) return RowLayout::none;
    const int bits = info.bitsPerSample;
    if (bits == 8 || bits == 16 || bits == 32) return RowLayout::asDelivered;
    if (bits >= 1 && bits < 8) return RowLayout::unpacked;
    return RowLayout::none;
}

// Bytes of one array element: the delivered samples are little-endian.
std::size_t itemBytes(const ImageInfo& info) {
    if (info.samplesPerPixel == 1 && info.bitsPerSample == 16) return 2;
    if (info.samplesPerPixel == 1 && info.bitsPerSample == 32) return 4;
    return 1;
}

} // namespace

PythonImage::PythonImage(std::string path, const std::string& modulePath, bool force) : filePath(std::move(path)) {
    if (modulePath.empty()) fail("no reader module was named");
    try {
        module = std::make_unique<geospot_tool::ModuleLibrary>(modulePath);
    } catch (const geospot_tool::ModuleError& e) {
        fail(e.what());
    }
    try {
        image = std::make_unique<GeoSpotImage>(*module, filePath);
    } catch (const geospot_tool::NotAnImageError& e) {
        throw NotAnImage(filePath, e.what(), e.systemError());
    } catch (const ImageError& e) {
        fail(e.what(), e.systemError());
    }
    if (!force) {
        try {
            image->refuseUnboundedWork();
        } catch (const geospot_tool::UnboundedWorkError& e) {
            throw UnboundedWork(filePath + ": " + e.what() + " (force=True reads it anyway)");
        }
    }
    openedInfo = image->info();
    layout = layoutOf(openedInfo);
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
    switch (itemBytes(info())) {
    case 2: return py::dtype("<u2");
    case 4: return py::dtype("<u4");
    default: return py::dtype("u1");
    }
}

py::object PythonImage::palette() const {
    const ImageInfo& i = info();
    if (i.threeBands()) return py::none();
    py::array_t<std::uint8_t> colours({static_cast<py::ssize_t>(i.colourMap.size()), py::ssize_t{4}});
    auto entry = colours.mutable_unchecked<2>();
    for (py::ssize_t k = 0; k < entry.shape(0); ++k) {
        const geospot_tool::Colour& c = i.colourMap[static_cast<std::size_t>(k)];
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
py::float_ decimal(float value) { return py::float_(py::str(geospot_tool::shortestReal(value))); }

} // namespace

py::tuple PythonImage::resolution() const {
    const ImageInfo& i = info();
    return py::make_tuple(decimal(i.xResolution), decimal(i.yResolution),
                          geospot_tool::resolutionUnitWord(i.resolutionUnit));
}

py::tuple PythonImage::pixelSize() const {
    // In 32-bit reals, as the module holds the resolution: 1 / 0.04f is 25.
    const ImageInfo& i = info();
    return py::make_tuple(decimal(1.0f / i.xResolution), decimal(1.0f / i.yResolution),
                          geospot_tool::resolutionUnitWord(i.resolutionUnit));
}

py::array PythonImage::read(std::int32_t start, std::int32_t stop) {
    requireArrayLayout();
    const ImageInfo& i = info();
    if (i.width < 0 || i.height < 0) fail("has a negative size in its header");
    const auto rows = static_cast<py::ssize_t>(std::max(stop - start, 0));
    std::vector<py::ssize_t> dims{rows, i.width};
    if (i.threeBands()) dims.push_back(3);
    py::array out(dtype(), dims);
    auto* data = static_cast<std::uint8_t*>(out.mutable_data());
    const std::size_t outRowBytes = static_cast<std::size_t>(i.width) * (i.threeBands() ? 3 : 1) * itemBytes(i);
    {
        py::gil_scoped_release released;
        const std::lock_guard<std::mutex> one(reading);
        readRows(start, start + static_cast<std::int32_t>(rows), data, outRowBytes);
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

void PythonImage::readRows(std::int32_t start, std::int32_t stop, std::uint8_t* out, std::size_t outRowBytes) {
    if (!image) fail("is closed");
    try {
        image->requireRows();
        const std::size_t rowBytes = image->rowBytes();
        if (layout == RowLayout::asDelivered && rowBytes != outRowBytes) {
            fail("delivers rows of " + std::to_string(rowBytes) + " bytes where " + std::to_string(outRowBytes) +
                 " were expected");
        }
        if (scratch.size() < rowBytes || scratch.empty()) scratch.resize(std::max<std::size_t>(rowBytes, 1));
        moveTo(start);
        const auto width = static_cast<std::size_t>(info().width);
        for (std::int32_t y = start; y < stop; ++y) {
            std::uint8_t* row = out + static_cast<std::size_t>(y - start) * outRowBytes;
            if (layout == RowLayout::asDelivered) {
                image->readRow(y, row);
            } else {
                image->readRow(y, scratch.data());
                geospot_tool::unpackSamples(scratch.data(), static_cast<unsigned>(info().bitsPerSample), width, row);
            }
            nextRow = y + 1;
        }
    } catch (const ImageError& e) {
        nextRow = 0;
        fail(e.what(), e.systemError());
    }
}

} // namespace geospot_python
