/*
 * Measures libpng's encoding without keeping it: the write callback adds up byte counts and drops
 * the data. Errors jump back into encode, which returns false, and the exception is thrown only
 * once the libpng structs are freed.
 */
#include "ReferencePng.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>
#include <vector>

namespace tool_tests {

namespace {

// libpng requires that an error handler never returns.
void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void count(png_structp png, png_bytep, png_size_t n) { *static_cast<std::size_t*>(png_get_io_ptr(png)) += n; }

// A null flush function would make libpng use its stdio one, which takes the io pointer for a
// FILE, while here it is the counter.
void noFlush(png_structp) {}

// No destructors between setjmp and the calls that may jump back to it.
bool encode(png_structp png, png_infop info, const DecodedImage& image, int level, const png_color* plte) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int type = image.kind == DecodedImage::Kind::rgb       ? PNG_COLOR_TYPE_RGB
                     : image.kind == DecodedImage::Kind::palette ? PNG_COLOR_TYPE_PALETTE
                                                                 : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 image.bitDepth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (plte != nullptr) png_set_PLTE(png, info, plte, static_cast<int>(image.colourMap.size()));
    // Set explicitly because libpng's default for palette images and depths below 8 bits is no
    // filtering.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_compression_level(png, level);
    png_write_info(png, info);
    // No transforms are set, so rows must already be packed as PNG stores them, 16-bit samples
    // high byte first.
    for (const auto& row : image.rows) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::size_t libpngAllFiltersSize(const DecodedImage& image, int level) {
    std::vector<png_color> plte;
    for (const auto& c : image.colourMap) {
        plte.push_back(png_color{static_cast<png_byte>(c[0]), static_cast<png_byte>(c[1]), static_cast<png_byte>(c[2])});
    }
    std::size_t bytes = 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &fail, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // A null info stands for either creation having failed.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng: out of memory");
    }
    png_set_write_fn(png, &bytes, &count, &noFlush);
    const bool ok = encode(png, info, image, level, plte.empty() ? nullptr : plte.data());
    png_destroy_write_struct(&png, &info);
    if (!ok) throw std::runtime_error("libpng could not encode the image");
    return bytes;
}

} // namespace tool_tests
