/*
 * Turns a design into a text header, an optional palette text file and a binary pixel file that
 * share one base path. writeSample checks the design first, then writes and closes each file in
 * turn through OutFile, which turns I/O failures into exceptions. The header's row sizes come from
 * the same bandRowBytes that sizes single-band rows, so a change to the pixel layout must be
 * matched in headerText. Three-band rows arrive interleaved from deliveredRow and are split back
 * into separate band rows here.
 */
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

// Owns one open file. If an exception unwinds before close(), the destructor still closes the
// handle but cannot report an error.
class OutFile {
public:
    // The members are initialised in declaration order, so path must stay declared ahead of file,
    // which opens it.
    explicit OutFile(std::string p) : path(std::move(p)), file(std::fopen(path.c_str(), "wb")) {
        if (!file) fail();
        std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 20);
    }
    void write(const void* data, std::size_t n) {
        if (n != 0 && std::fwrite(data, 1, n, file.get()) != n) fail();
    }
    void write(const std::string& s) { write(s.data(), s.size()); }
    void close() {
        // Buffered data may reach the disk only now, so a full disk can first show up here.
        // release() gives up ownership beforehand, so the handle is not closed twice; nothing may
        // be written afterwards.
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

std::string headerText(const SampleDesign& design) {
    std::ostringstream h;
    // 17 significant digits are enough for a double to read back as the same value.
    h.precision(17);
    h << "BYTEORDER I\nLAYOUT BIL\n";
    h << "NROWS " << design.height << "\nNCOLS " << design.width << "\nNBANDS " << design.nbands << "\n";
    h << "NBITS " << design.nbits << "\n";
    const std::size_t bandRow = bandRowBytes(design);
    const auto bits = static_cast<std::size_t>(design.nbands == 3 ? 8 : design.nbits);
    // Division rounds down here but up in bandRowBytes, so they differ just when a row ends inside
    // a byte: 5 samples of 4 bits give 2 against 3.
    const bool packedShort = static_cast<std::size_t>(design.width) * bits / 8 != bandRow;
    if (design.nbands == 3 && design.recordSkipBytes > 0) {
        // Each band row is preceded by its filler; the row's total counts both.
        h << "RECORDSKIPBYTES " << design.recordSkipBytes << "\nBANDROWBYTES " << bandRow << "\n";
        // With 160 columns and 4 filler bytes this is 3 * (160 + 4) = 492.
        h << "TOTALROWBYTES " << 3 * (bandRow + static_cast<std::size_t>(design.recordSkipBytes)) << "\n";
    } else if (packedShort) {
        h << "BANDROWBYTES " << bandRow << "\n";  // the last byte of a row is partly used
    }
    if (design.skipBytes > 0) h << "SKIPBYTES " << design.skipBytes << "\n";
    if (design.nbands == 3) h << "BAND_RGB " << design.bandRgb << "\n";
    if (!design.mapUnits.empty()) h << "MAPUNITS " << design.mapUnits << "\n";
    if (design.xdim != 0.0) h << "XDIM " << design.xdim << "\n";
    if (design.ydim != 0.0) h << "YDIM " << design.ydim << "\n";
    return h.str();
}

std::string paletteText(const Palette& palette) {
    std::ostringstream p;
    p << "! GeoSPOT colour palette: index red green blue\n";
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // The int conversion makes the stream print numbers; a std::uint8_t would come out as a
        // character.
        p << i << ' ' << int{palette[i].r} << ' ' << int{palette[i].g} << ' ' << int{palette[i].b} << "\n";
    }
    return p.str();
}

void writeSample(const SampleDesign& design, const std::string& basePath) {
    // These checks run before any file is opened, so a rejected design leaves nothing on disk.
    if (design.nbands != 1 && design.nbands != 3) throw std::runtime_error("samples have one or three bands");
    if (design.nbands == 3 && design.nbits != 8) throw std::runtime_error("three-band samples are 8-bit");
    if (design.nbands == 1 && design.nbits != 1 && design.nbits != 2 && design.nbits != 4 && design.nbits != 8 &&
        design.nbits != 16 && design.nbits != 32)
        throw std::runtime_error("single-band samples are 1, 2, 4, 8, 16 or 32-bit");

    OutFile header(basePath + ".hdr");
    header.write(headerText(design));
    header.close();

    if (design.nbands == 1 && design.paletteFile != PaletteFile::none) {
        OutFile palette(basePath + (design.paletteFile == PaletteFile::clr ? ".clr" : ".pal"));
        palette.write(paletteText(paletteOf(design)));
        palette.close();
    }

    OutFile pixels(basePath + ".bil");
    // Whole copies of the text are appended until there is enough, then the write cuts at the
    // exact length: for 64 bytes, three 23-byte copies make 69.
    std::string prefix;
    while (prefix.size() < static_cast<std::size_t>(design.skipBytes)) prefix += "GeoSPOT sample prefix. ";
    pixels.write(prefix.data(), static_cast<std::size_t>(design.skipBytes));

    const std::vector<std::uint8_t> filler(static_cast<std::size_t>(design.recordSkipBytes), kFiller);
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> band(static_cast<std::size_t>(design.width));
    for (int y = 0; y < design.height; ++y) {
        if (design.nbands == 1) {
            deliveredRow(design, y, row);
            pixels.write(row.data(), row.size());
            continue;
        }
        deliveredRow(design, y, row);  // red, green, blue per pixel
        for (int k = 0; k < 3; ++k) {
            // For 321 the first band row (k = 0) takes channel 2, blue, and the last takes channel
            // 0, red. Any value but 123 is stored this way.
            const auto channel = static_cast<std::size_t>(design.bandRgb == 123 ? k : 2 - k);
            for (std::size_t x = 0; x < band.size(); ++x) band[x] = row[3 * x + channel];
            pixels.write(filler.data(), filler.size());
            pixels.write(band.data(), band.size());
        }
    }
    pixels.close();
}

} // namespace samples
