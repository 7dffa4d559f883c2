#include "SampleWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace samples {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

class OutFile {
public:
    explicit OutFile(std::string p) : path(std::move(p)), file(std::fopen(path.c_str(), "wb")) {
        if (!file) fail();
        std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 20);
    }
    void write(const void* data, std::size_t n) {
        if (n != 0 && std::fwrite(data, 1, n, file.get()) != n) fail();
    }
    void write(const std::string& s) { write(s.data(), s.size()); }
    void close() {
        if (std::fclose(file.release()) != 0) fail();
    }

private:
    [[noreturn]] void fail() const {
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    }
    std::string path;
    FilePtr file;
};

// Filler that a reader must pass over; never mistaken for pixels of ours.
constexpr std::uint8_t kFiller = 0xa5;

} // namespace

std::string headerText(const SampleSpec& spec) {
    std::ostringstream h;
    h.precision(17);
    h << "BYTEORDER I\nLAYOUT BIL\n";
    h << "NROWS " << spec.height << "\nNCOLS " << spec.width << "\nNBANDS " << spec.nbands << "\n";
    h << "NBITS " << spec.nbits << "\n";
    const std::size_t bandRow = bandRowBytes(spec);
    const auto bits = static_cast<std::size_t>(spec.nbands == 3 ? 8 : spec.nbits);
    const bool packedShort = static_cast<std::size_t>(spec.width) * bits / 8 != bandRow;
    if (spec.nbands == 3 && spec.recordSkipBytes > 0) {
        // Each band row is preceded by its filler; the row's total counts both.
        h << "RECORDSKIPBYTES " << spec.recordSkipBytes << "\nBANDROWBYTES " << bandRow << "\n";
        h << "TOTALROWBYTES " << 3 * (bandRow + static_cast<std::size_t>(spec.recordSkipBytes)) << "\n";
    } else if (packedShort) {
        h << "BANDROWBYTES " << bandRow << "\n";  // the last byte of a row is partly used
    }
    if (spec.skipBytes > 0) h << "SKIPBYTES " << spec.skipBytes << "\n";
    if (spec.nbands == 3) h << "BAND_RGB " << spec.bandRgb << "\n";
    if (!spec.mapUnits.empty()) h << "MAPUNITS " << spec.mapUnits << "\n";
    if (spec.xdim != 0.0) h << "XDIM " << spec.xdim << "\n";
    if (spec.ydim != 0.0) h << "YDIM " << spec.ydim << "\n";
    return h.str();
}

std::string paletteText(const Palette& palette) {
    std::ostringstream p;
    p << "! GeoSPOT colour palette: index red green blue\n";
    for (std::size_t i = 0; i < palette.size(); ++i) {
        p << i << ' ' << int{palette[i].r} << ' ' << int{palette[i].g} << ' ' << int{palette[i].b} << "\n";
    }
    return p.str();
}

void writeSample(const SampleSpec& spec, const std::string& basePath) {
    if (spec.nbands != 1 && spec.nbands != 3) throw std::runtime_error("samples have one or three bands");
    if (spec.nbands == 3 && spec.nbits != 8) throw std::runtime_error("three-band samples are 8-bit");
    if (spec.nbands == 1 && spec.nbits != 1 && spec.nbits != 2 && spec.nbits != 4 && spec.nbits != 8 &&
        spec.nbits != 16 && spec.nbits != 32)
        throw std::runtime_error("single-band samples are 1, 2, 4, 8, 16 or 32-bit");

    OutFile header(basePath + ".hdr");
    header.write(headerText(spec));
    header.close();

    if (spec.nbands == 1 && spec.paletteFile != PaletteFile::none) {
        OutFile palette(basePath + (spec.paletteFile == PaletteFile::clr ? ".clr" : ".pal"));
        palette.write(paletteText(paletteOf(spec)));
        palette.close();
    }

    OutFile pixels(basePath + ".bil");
    std::string prefix;
    while (prefix.size() < static_cast<std::size_t>(spec.skipBytes)) prefix += "GeoSPOT sample prefix. ";
    pixels.write(prefix.data(), static_cast<std::size_t>(spec.skipBytes));

    const std::vector<std::uint8_t> filler(static_cast<std::size_t>(spec.recordSkipBytes), kFiller);
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> band(static_cast<std::size_t>(spec.width));
    for (int y = 0; y < spec.height; ++y) {
        if (spec.nbands == 1) {
            deliveredRow(spec, y, row);
            pixels.write(row.data(), row.size());
            continue;
        }
        deliveredRow(spec, y, row);  // red, green, blue per pixel
        for (int k = 0; k < 3; ++k) {
            const auto channel = static_cast<std::size_t>(spec.bandRgb == 123 ? k : 2 - k);
            for (std::size_t x = 0; x < band.size(); ++x) band[x] = row[3 * x + channel];
            pixels.write(filler.data(), filler.size());
            pixels.write(band.data(), band.size());
        }
    }
    pixels.close();
}

} // namespace samples
