// PNG through libpng: RGB, grey of 8 or 16 bits, or a palette image that
// keeps the colour map as its PLTE; the pixel density where the unit is absolute.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "ImageWriter.h"

namespace geospot_tool {

namespace {

class PngWriter final : public ImageWriter {
public:
    PngWriter(AtomicOutputFile& out, const ImageInfo& info, const PixelModel& model, const EncodeSettings& settings)
        : target(out.target()), level(settings.level) {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &PngWriter::onError, &PngWriter::onWarning);
        if (png == nullptr) throw WriteError("output " + target + " could not be written: out of memory");
        pngInfo = png_create_info_struct(png);
        if (pngInfo == nullptr) {
            png_destroy_write_struct(&png, nullptr);
            throw WriteError("output " + target + " could not be written: out of memory");
        }
        int type = PNG_COLOR_TYPE_GRAY;
        if (model.colour == ColourModel::rgb) type = PNG_COLOR_TYPE_RGB;
        else if (model.colour == ColourModel::palette) type = PNG_COLOR_TYPE_PALETTE;
        for (int i = 0; i < model.paletteSize; ++i) {
            const Colour& c = info.colourMap[static_cast<std::size_t>(i)];
            plte[i] = png_color{c.r, c.g, c.b};
        }
        const std::uint32_t xDensity = pixelsPerMetre(info.xResolution, info.resolutionUnit);
        const std::uint32_t yDensity = pixelsPerMetre(info.yResolution, info.resolutionUnit);
        if (!begin(out.stream(), static_cast<png_uint_32>(info.width), static_cast<png_uint_32>(info.height),
                   model.bitDepth, type, model.paletteSize, xDensity, yDensity))
            fail();
    }
    ~PngWriter() override { png_destroy_write_struct(&png, &pngInfo); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    void writeRow(const std::uint8_t* row) override {
        if (!writeOne(row)) fail();
    }
    void finish() override {
        if (!end()) fail();
    }

private:
    // libpng reports errors by a long jump back here; nothing with a
    // destructor lives between these calls and the jump.
    bool begin(std::FILE* stream, png_uint_32 width, png_uint_32 height, int depth, int type, int paletteSize,
               std::uint32_t xDensity, std::uint32_t yDensity) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_init_io(png, stream);
        if (level >= 0) png_set_compression_level(png, level);
        // One filter instead of trying all five on every row: much faster, and
        // on our pictures no larger. Palette rows stay unfiltered.
        if (type != PNG_COLOR_TYPE_PALETTE) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_IHDR(png, pngInfo, width, height, depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (paletteSize > 0) png_set_PLTE(png, pngInfo, plte, paletteSize);
        if (xDensity != 0 && yDensity != 0) png_set_pHYs(png, pngInfo, xDensity, yDensity, PNG_RESOLUTION_METER);
        png_write_info(png, pngInfo);
        if (depth == 16) png_set_swap(png);  // delivered samples are little-endian
        return true;
    }
    bool writeOne(const std::uint8_t* row) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_write_row(png, row);
        return true;
    }
    bool end() {
        if (setjmp(png_jmpbuf(png))) return false;
        png_write_end(png, nullptr);
        return true;
    }

    [[noreturn]] void fail() const { throw WriteError("output " + target + " could not be written: " + message); }

    static void onError(png_structp p, png_const_charp text) {
        auto* self = static_cast<PngWriter*>(png_get_error_ptr(p));
        std::strncpy(self->message, text != nullptr ? text : "libpng error", sizeof self->message - 1);
        png_longjmp(p, 1);
    }
    static void onWarning(png_structp, png_const_charp) {}

    std::string target;
    int level;  // zlib's 0 to 9; -1 for libpng's default
    png_structp png = nullptr;
    png_infop pngInfo = nullptr;
    png_color plte[256] = {};
    char message[256] = {};
};

} // namespace

std::unique_ptr<ImageWriter> makePngWriter(AtomicOutputFile& out, const ImageInfo& info, const PixelModel& model,
                                           const EncodeSettings& settings) {
    return std::make_unique<PngWriter>(out, info, model, settings);
}

} // namespace geospot_tool
