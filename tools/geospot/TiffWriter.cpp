// TIFF through libtiff: RGB, grey or palette colour with the colour map as
// its ColorMap, and the resolution with its unit.
#include <tiffio.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "ImageWriter.h"

namespace geospot_tool {

namespace {

// libtiff's handlers are process-wide; each thread keeps the last message of its own.
thread_local char tiffMessage[512];

// A message longer than 511 characters is cut off rather than overrunning the buffer, and a later
// one replaces it, so fail() reports the latest.
void onTiffError(const char* module, const char* format, va_list args) {
    std::vsnprintf(tiffMessage, sizeof tiffMessage, format, args);
    (void)module;
}

// Each constructor calls this, but the handlers are set once per process; writers built at the
// same moment on other threads wait until that is done. The null handler drops libtiff's warnings,
// so they never reach standard error.
void installHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(&onTiffError);
        TIFFSetWarningHandler(nullptr);
    });
}

// LZW leaves the switch and shares the final return, so the function has a result even for a value
// outside the enumeration.
std::uint16_t compressionCode(TiffCompression c) {
    switch (c) {
    case TiffCompression::none: return COMPRESSION_NONE;
    case TiffCompression::deflate: return COMPRESSION_ADOBE_DEFLATE;
    case TiffCompression::zstd: return COMPRESSION_ZSTD;
    case TiffCompression::lzw: break;
    }
    return COMPRESSION_LZW;
}

// Horizontal differencing turns smooth grey and colour rows into small
// numbers the coder packs well; palette indices and packed samples are not
// quantities, and differences of them only add noise.
bool predictorHelps(const PixelModel& model, TiffCompression c) {
    // The predictor tag belongs to the LZW, deflate and zstd codecs, so setting it on an
    // uncompressed file would be refused and fail the whole setup. 16-bit grey with LZW gets it;
    // an 8-bit palette or 4-bit grey does not.
    return c != TiffCompression::none && model.colour != ColourModel::palette && model.bitDepth >= 8;
}

// The value 1 is stored as bytes 01 00 on a little-endian host and 00 01 on a big-endian one, so a
// first byte of 0 means big-endian.
bool hostIsBigEndian() {
    const std::uint16_t probe = 1;
    std::uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 0;
}

// The constructor writes the tags, writeRow() is then called once for each row from the top, and
// finish() comes last; no row may follow it.
class TiffWriter final : public ImageWriter {
public:
    TiffWriter(AtomicOutputFile& out, const ImageInfo& info, const PixelModel& model, const EncodeSettings& settings)
        : target(out.target()), sampleBytes(model.bitDepth / 8) {
        installHandlers();
        // Without this, a failure that gives no libtiff message would be reported with the text
        // left by an earlier file on the same thread.
        tiffMessage[0] = '\0';
        const int fd = ::dup(out.descriptor());  // libtiff closes what it is given
        if (fd < 0) fail();
        tif = TIFFFdOpen(fd, target.c_str(), "w");
        // When the open fails libtiff has not taken over the duplicate, so it is still ours to
        // close.
        if (tif == nullptr) {
            ::close(fd);
            fail();
        }
        const bool rgb = model.colour == ColourModel::rgb;
        const auto photometric = static_cast<std::uint16_t>(
            rgb ? PHOTOMETRIC_RGB : model.colour == ColourModel::palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_MINISBLACK);
        // The chain stops at the first refused tag. TIFFSetField is variadic and cannot convert
        // its arguments, so each cast must match the type libtiff reads. The strip size comes last
        // because it is computed from the width, depth and samples set before it.
        bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(info.width)) &&
                  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(info.height)) &&
                  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(model.bitDepth)) &&
                  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(rgb ? 3 : 1)) &&
                  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric) &&
                  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, static_cast<std::uint16_t>(PLANARCONFIG_CONTIG)) &&
                  TIFFSetField(tif, TIFFTAG_COMPRESSION, compressionCode(settings.tiffCompression)) &&
                  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        // This and the level tags must follow TIFFTAG_COMPRESSION, which installs the codec that
        // knows them.
        if (ok && predictorHelps(model, settings.tiffCompression))
            ok = TIFFSetField(tif, TIFFTAG_PREDICTOR, static_cast<std::uint16_t>(PREDICTOR_HORIZONTAL));
        // A negative level means none was asked for and leaves the codec's own default.
        if (ok && settings.level >= 0 && settings.tiffCompression == TiffCompression::deflate)
            ok = TIFFSetField(tif, TIFFTAG_ZIPQUALITY, settings.level);
        if (ok && settings.level >= 0 && settings.tiffCompression == TiffCompression::zstd)
            ok = TIFFSetField(tif, TIFFTAG_ZSTD_LEVEL, settings.level);
        // libtiff reads 1 << bitDepth entries from each of the three arrays, so paletteSize must
        // be at least that: 256 for 8-bit indices.
        if (ok && model.colour == ColourModel::palette) {
            // TIFF colour maps hold 16-bit components: 255 scales to 65535.
            const auto n = static_cast<std::size_t>(model.paletteSize);
            red.resize(n);
            green.resize(n);
            blue.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                // Multiplying by 257 repeats the byte in both halves: 128 becomes 32896, which is
                // 0x8080.
                red[i] = static_cast<std::uint16_t>(info.colourMap[i].r * 257);
                green[i] = static_cast<std::uint16_t>(info.colourMap[i].g * 257);
                blue[i] = static_cast<std::uint16_t>(info.colourMap[i].b * 257);
            }
            ok = TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        }
        // TIFF defines units 1 (none), 2 (inch) and 3 (centimetre); with another value the unit
        // and both resolutions are left out.
        if (ok && info.resolutionUnit >= 1 && info.resolutionUnit <= 3) {
            ok = TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint16_t>(info.resolutionUnit));
            // A rational cannot hold an infinite or negative resolution; those are left out.
            if (ok && std::isfinite(info.xResolution) && info.xResolution > 0)
                ok = TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<double>(info.xResolution));
            // Each axis is judged by itself, so an unusable vertical resolution does not remove
            // the horizontal one.
            if (ok && std::isfinite(info.yResolution) && info.yResolution > 0)
                ok = TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<double>(info.yResolution));
        }
        if (!ok) fail();
        // The buffer's being non-empty is also the signal to writeRow() that bytes must be
        // reversed.
        if (sampleBytes > 1 && hostIsBigEndian()) swapped.resize(info.rowBytes());
    }
    // finish() clears tif, so the handle is closed here only when writing was abandoned before
    // that.
    ~TiffWriter() override {
        if (tif != nullptr) TIFFClose(tif);
    }
    TiffWriter(const TiffWriter&) = delete;
    TiffWriter& operator=(const TiffWriter&) = delete;

    void writeRow(const std::uint8_t* row) override {
        // libtiff takes 16 and 32-bit samples in the host's order; delivered ones are little-endian.
        void* data = const_cast<std::uint8_t*>(row);
        if (!swapped.empty()) {
            const auto n = static_cast<std::size_t>(sampleBytes);
            // With 2-byte samples, bytes 34 12 of the row become 12 34 in the buffer; with 4-byte
            // samples all four are reversed.
            for (std::size_t i = 0; i + n <= swapped.size(); i += n) {
                for (std::size_t k = 0; k < n; ++k) swapped[i + k] = row[i + n - 1 - k];
            }
            data = swapped.data();
        }
        if (TIFFWriteScanline(tif, data, nextRow++, 0) != 1) fail();
    }
    void finish() override {
        // The flush comes first because it reports a failed write, while TIFFClose returns
        // nothing. If it fails, tif stays set and the destructor closes it.
        if (TIFFFlush(tif) != 1) fail();
        TIFFClose(tif);
        tif = nullptr;
    }

private:
    // libtiff's own message is preferred; errno serves when there is none, as when dup() fails.
    [[noreturn]] void fail() const {
        throw WriteError("output " + target + " could not be written: " +
                         (tiffMessage[0] != '\0' ? std::string(tiffMessage) : std::string(std::strerror(errno))));
    }

    std::string target;
    int sampleBytes;  // 0 for samples packed below a byte
    TIFF* tif = nullptr;
    std::uint32_t nextRow = 0;
    std::vector<std::uint16_t> red, green, blue;
    std::vector<std::uint8_t> swapped;
};

} // namespace

std::unique_ptr<ImageWriter> makeTiffWriter(AtomicOutputFile& out, const ImageInfo& info, const PixelModel& model,
                                            const EncodeSettings& settings) {
    return std::make_unique<TiffWriter>(out, info, model, settings);
}

} // namespace geospot_tool
