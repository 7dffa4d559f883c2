/*
 * Reads PNG, TIFF and binary PNM files into one common DecodedImage, so that the tests can compare
 * every output format with the same code. Each decoder fills in size, depth, kind and the packed
 * bytes of the rows, plus whatever colour map or resolution its format offers, and throws when it
 * cannot read the file. Turning bytes into numbers is left to sample(), which relies on the depth,
 * kind and byte order that the decoder has set.
 */
#include "Decoders.h"

#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace tool_tests {

std::uint32_t DecodedImage::sample(int x, int y, int channel) const {
    const std::vector<std::uint8_t>& row = rows.at(static_cast<std::size_t>(y));
    // This counts samples, not bytes: channel 1 of pixel 2 in an RGB row is sample 7. Each depth
    // below turns it into a byte position, and at() throws for a position past the end of the row.
    const auto index = static_cast<std::size_t>(x * channels() + channel);
    if (bitDepth == 8) return row.at(index);
    if (bitDepth == 32) {
        std::uint32_t v;  // TIFF, host order
        std::memcpy(&v, &row.at(4 * index), 4);
        return v;
    }
    if (bitDepth == 16) {
        const std::uint8_t a = row.at(2 * index), b = row.at(2 * index + 1);
        // The first byte is the high one: 0x12, 0x34 gives 0x1234.
        if (bigEndianSamples) return static_cast<std::uint32_t>(a << 8 | b);
        std::uint16_t v;
        std::memcpy(&v, &row.at(2 * index), 2);
        return v;
    }
    // Samples of less than a byte are packed from the high bits down. Sample 5 at 2 bits starts at
    // bit 10, which is bit 2 of byte 1; shifting right by 8 - 2 - 2 = 4 and masking with 3 leaves
    // just that sample.
    const auto bits = static_cast<std::size_t>(bitDepth);
    const std::size_t bit = index * bits;
    return (static_cast<std::uint32_t>(row.at(bit / 8)) >> (8 - bits - bit % 8)) & ((1u << bits) - 1u);
}

namespace {

struct FileCloser {
    // unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches
    // fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng does not allow an error handler to return, so this jumps back to the setjmp in decodePng.
// The message is dropped; the exception thrown there names the file instead.
void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

} // namespace

DecodedImage decodePng(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw std::runtime_error("cannot open " + path);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &pngFail, nullptr);
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);  // the images of a million pixels a side and more
    png_infop info = png_create_info_struct(png);
    DecodedImage image;
    // setjmp returns 0 when first called and 1 after pngFail jumps. Throwing from here, and not
    // from the handler, keeps the exception from having to unwind through libpng's C frames.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("libpng cannot read " + path);
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.bitDepth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    image.kind = type == PNG_COLOR_TYPE_RGB ? DecodedImage::Kind::rgb
                 : type == PNG_COLOR_TYPE_PALETTE ? DecodedImage::Kind::palette
                 : type == PNG_COLOR_TYPE_GRAY ? DecodedImage::Kind::grey
                                              : throw std::runtime_error("unexpected PNG colour type");
    png_colorp plte = nullptr;
    int entries = 0;
    // Read whatever the colour type is, so that a palette stored in an RGB or grey image is seen
    // by the tests that expect none.
    if (png_get_PLTE(png, info, &plte, &entries) != 0) {
        for (int i = 0; i < entries; ++i) image.colourMap.push_back({plte[i].red, plte[i].green, plte[i].blue});
    }
    png_uint_32 xd = 0, yd = 0;
    int unit = 0;
    // A pHYs chunk without the metre unit gives only a pixel's aspect ratio, so it does not count
    // as a density.
    if (png_get_pHYs(png, info, &xd, &yd, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
        image.hasDensity = true;
        image.xPerMetre = xd;
        image.yPerMetre = yd;
    }
    // No transformation was requested, so this is the packed size as stored: 10 pixels of 4 bits
    // take 5 bytes.
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    image.rows.assign(static_cast<std::size_t>(image.height), std::vector<std::uint8_t>(rowBytes));
    for (auto& row : image.rows) png_read_row(png, row.data(), nullptr);
    // Reads on through the chunks after the pixels, so a file damaged or cut off at its end fails
    // as well.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

DecodedImage decodeTiff(const std::string& path) {
    // The handle is closed on every way out, including the exceptions below.
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(path.c_str(), "r"), &TIFFClose);
    if (!tif) throw std::runtime_error("libtiff cannot open " + path);
    DecodedImage image;
    // libtiff swaps samples to the host's byte order as it reads, whatever order the file uses.
    image.bigEndianSamples = false;
    std::uint32_t w = 0, h = 0;
    std::uint16_t bits = 0, spp = 1, photometric = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
    image.bitDepth = bits;
    // The number of samples has to match too: RGB with a fourth sample, or grey with a second, is
    // refused.
    if (photometric == PHOTOMETRIC_RGB && spp == 3) image.kind = DecodedImage::Kind::rgb;
    else if (photometric == PHOTOMETRIC_PALETTE && spp == 1) image.kind = DecodedImage::Kind::palette;
    else if (photometric == PHOTOMETRIC_MINISBLACK && spp == 1) image.kind = DecodedImage::Kind::grey;
    else throw std::runtime_error("unexpected TIFF photometric interpretation");
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &r, &g, &b) == 1) {
        // The three arrays belong to the TIFF handle, so their values are copied while it is open.
        // Each has 2^bits entries, 256 at 8 bits.
        for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) image.colourMap.push_back({r[i], g[i], b[i]});
    }
    std::uint16_t unit = 0;
    // The plain getter is used here because the defaulted one would supply a unit for a file that
    // has none, and the tests need to know whether the tag is there.
    image.hasResolutionUnit = TIFFGetField(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit) == 1;
    image.resolutionUnit = unit;
    image.hasXResolution = TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &image.xResolution) == 1;
    image.hasYResolution = TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &image.yResolution) == 1;
    std::uint16_t compression = 0, predictor = PREDICTOR_NONE;  // uncompressed files have no predictor tag
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_NONE) TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PREDICTOR, &predictor);
    image.tiffCompression = compression;
    image.tiffPredictor = predictor;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    image.tiffSampleFormat = sampleFormat;
    const auto rowBytes = static_cast<std::size_t>(TIFFScanlineSize64(tif.get()));
    image.rows.assign(h, std::vector<std::uint8_t>(rowBytes));
    // Rows are read from top to bottom, since compressed strips can in general only be decoded in
    // sequence.
    for (std::uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif.get(), image.rows[y].data(), y, 0) != 1) throw std::runtime_error("bad TIFF row");
    }
    return image;
}

DecodedImage decodePnm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    DecodedImage image;
    in >> magic >> image.width >> image.height >> maxval;
    // Exactly one whitespace byte parts the header from the pixels. Skipping more would swallow a
    // first pixel that happens to have the value of a space or a newline.
    in.get();
    // The stream's state covers a file that did not open as well as a header whose numbers did not
    // parse.
    if (!in || (magic != "P5" && magic != "P6")) throw std::runtime_error("not a binary PNM: " + path);
    image.kind = magic == "P6" ? DecodedImage::Kind::rgb : DecodedImage::Kind::grey;
    // A maxval above 255 means two bytes for each sample, the high one first.
    image.bitDepth = maxval > 255 ? 16 : 8;
    image.maxval = maxval;
    const std::size_t rowBytes =
        static_cast<std::size_t>(image.width * image.channels()) * static_cast<std::size_t>(image.bitDepth / 8);
    image.rows.assign(static_cast<std::size_t>(image.height), std::vector<std::uint8_t>(rowBytes));
    for (auto& row : image.rows) in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(rowBytes));
    // A short file has failed in one of the reads above, and a byte left over makes peek return
    // something other than EOF, so only the exact length passes.
    if (!in || in.peek() != EOF) throw std::runtime_error("PNM of the wrong length: " + path);
    return image;
}

} // namespace tool_tests
