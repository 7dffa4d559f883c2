/*
 * Turns strips of rows into the compressed bytes a TIFF stores, with one class per compression
 * behind a common interface. makeStripCompressor picks the class, and compress then appends one
 * strip's bytes to the caller's buffer. Deflate and zstd apply the predictor here and compress
 * into room sized by the library's bound, while LZW leaves both steps to libtiff, writing to a
 * file that exists only as callbacks. Each object keeps its encoder's state between strips, so
 * threads need one each. Failures surface as WriteError.
 */
#include "StripCompressor.h"

#include <libdeflate.h>
#include <tiffio.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "HorizontalPredictor.h"
#include "HostByteOrder.h"

namespace geospot_tool {

namespace {

// The uncompressed size a strip aims at; a single row larger than this still makes a strip of its
// own.
constexpr std::size_t kStripInputBytes = 64 * 1024;

[[noreturn]] void failSetup(const std::string& what) { throw WriteError("TIFF strips could not be compressed: " + what); }

// Overwrites the strip's own bytes with the differences, so the caller's rows are no longer
// samples afterwards and the same strip must not be passed twice. The sample width is given in
// bytes: 16 bits become 2.
void predict(const StripLayout& layout, const StripRows& strip, std::vector<std::uint8_t>& scratch) {
    if (!layout.predictor) return;
    applyHorizontalPredictor(strip.bytes, strip.rows, layout.rowBytes, layout.samplesPerPixel,
                             layout.bitsPerSample / 8u, scratch);
}

// Appends what `code` writes into room of `bound` bytes at the end of out;
// code returns the bytes it wrote.
template <typename Code>
void appendWithin(ByteBuffer& out, std::size_t bound, Code code) {
    // With 100 bytes in out, a bound of 50 and 30 written, out grows to 150 and is cut back to
    // 130. The pointer handed to code holds only while out is not resized, so code must not touch
    // out itself.
    const std::size_t start = out.size();
    out.resize(start + bound);
    out.resize(start + code(out.data() + start));
}

// libdeflate's zlib format, what TIFF's deflate compression stores.
class DeflateStrips final : public StripCompressor {
public:
    // The level is fixed when the compressor is allocated, unlike zstd's, which goes with each
    // call.
    explicit DeflateStrips(const StripLayout& l) : layout(l), compressor(libdeflate_alloc_compressor(l.level)) {
        if (compressor == nullptr) failSetup("out of memory");
    }
    ~DeflateStrips() override { libdeflate_free_compressor(compressor); }
    DeflateStrips(const DeflateStrips&) = delete;
    DeflateStrips& operator=(const DeflateStrips&) = delete;

    void compress(const StripRows& strip, ByteBuffer& out) override {
        predict(layout, strip, scratch);
        const std::size_t bound = libdeflate_zlib_compress_bound(compressor, strip.size);
        appendWithin(out, bound, [&](std::uint8_t* room) {
            const std::size_t n = libdeflate_zlib_compress(compressor, strip.bytes, strip.size, room, bound);
            // libdeflate returns 0 when the output does not fit, which is not a size to trim to.
            if (n == 0) failSetup("the deflate output exceeded its bound");
            return n;
        });
    }

private:
    StripLayout layout;
    libdeflate_compressor* compressor;
    std::vector<std::uint8_t> scratch;
};

// One zstd frame per strip.
class ZstdStrips final : public StripCompressor {
public:
    // The context is kept for all strips, which spares allocating zstd's working memory for each
    // one.
    explicit ZstdStrips(const StripLayout& l) : layout(l), context(ZSTD_createCCtx()) {
        if (context == nullptr) failSetup("out of memory");
    }
    ~ZstdStrips() override { ZSTD_freeCCtx(context); }
    ZstdStrips(const ZstdStrips&) = delete;
    ZstdStrips& operator=(const ZstdStrips&) = delete;

    void compress(const StripRows& strip, ByteBuffer& out) override {
        predict(layout, strip, scratch);
        const std::size_t bound = ZSTD_compressBound(strip.size);
        appendWithin(out, bound, [&](std::uint8_t* room) {
            const std::size_t n = ZSTD_compressCCtx(context, room, bound, strip.bytes, strip.size, layout.level);
            // zstd returns its errors as size_t values too, so the result has to be tested before
            // it is used as a length.
            if (ZSTD_isError(n) != 0) failSetup(ZSTD_getErrorName(n));
            return n;
        });
    }

private:
    StripLayout layout;
    ZSTD_CCtx* context;
    std::vector<std::uint8_t> scratch;
};

// libtiff's own LZW (and its predictor) on a private TIFF of the image's
// layout, whose file keeps only the bytes of the strip being written: each
// worker encodes its strips without sharing the output's handle.
class LzwStrips final : public StripCompressor {
public:
    // Samples arrive little-endian and libtiff expects them in host order, so only samples wider
    // than a byte on a big-endian host need turning round.
    explicit LzwStrips(const StripLayout& l) : layout(l), swapSamples(l.bitsPerSample > 8 && kBigEndianHost) {
        // Passing this as the handle lets the static callbacks find the object, which must
        // therefore stay at one address; copying is deleted. The "l" asks for a little-endian file
        // whatever the host. The header libtiff writes while opening is dropped, since capture is
        // still null.
        tif = TIFFClientOpen("strip", "wl", this, &LzwStrips::readProc, &LzwStrips::writeProc, &LzwStrips::seekProc,
                             &LzwStrips::closeProc, &LzwStrips::sizeProc, nullptr, nullptr);
        if (tif == nullptr) failSetup("libtiff could not start its LZW encoder");
        const bool ok =
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, l.width) && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, l.height) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bitsPerSample) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samplesPerPixel) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                         static_cast<std::uint16_t>(l.samplesPerPixel == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK)) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, static_cast<std::uint16_t>(PLANARCONFIG_CONTIG)) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(COMPRESSION_LZW)) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, l.rowsPerStrip) &&
            (!l.predictor || TIFFSetField(tif, TIFFTAG_PREDICTOR, static_cast<std::uint16_t>(PREDICTOR_HORIZONTAL)));
        // A constructor that throws never gets its destructor run, so the handle is closed here
        // first.
        if (!ok) {
            TIFFClose(tif);
            failSetup("libtiff refused the LZW encoder's layout");
        }
    }
    ~LzwStrips() override {
        capture = nullptr;  // the directory written on closing is dropped
        TIFFClose(tif);
    }
    LzwStrips(const LzwStrips&) = delete;
    LzwStrips& operator=(const LzwStrips&) = delete;

    // No call to predict here: libtiff applies the predictor itself from the tag set in the
    // constructor, and a second pass would difference the samples twice.
    void compress(const StripRows& strip, ByteBuffer& out) override {
        if (swapSamples) swapToHost(strip);
        // writeProc appends to out only while capture points at it, so the strip's bytes are kept
        // and the pointer does not outlive the call.
        capture = &out;
        const tmsize_t n = TIFFWriteEncodedStrip(tif, strip.index, strip.bytes, static_cast<tmsize_t>(strip.size));
        capture = nullptr;
        if (n < 0) failSetup("libtiff's LZW encoder failed");
    }

private:
    // Reverses each sample in place, in the caller's rows: the 16-bit bytes 34 12 become 12 34.
    void swapToHost(const StripRows& strip) const {
        const std::size_t n = layout.bitsPerSample / 8u;
        for (std::size_t i = 0; i + n <= strip.size; i += n) std::reverse(strip.bytes + i, strip.bytes + i + n);
    }

    // The private file: every strip starts just past the header, and only
    // what is written while a strip is encoded is kept.
    static tmsize_t readProc(thandle_t, void*, tmsize_t) { return 0; }
    static tmsize_t writeProc(thandle_t h, void* data, tmsize_t n) {
        auto* self = static_cast<LzwStrips*>(h);
        if (self->capture != nullptr && n > 0) {
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            self->capture->insert(self->capture->end(), bytes, bytes + n);
        }
        // Reports the full count even for dropped bytes, as libtiff takes a short count for a
        // failed write.
        return n;
    }
    // The end of the file is reported as byte 8 however much has been written, so libtiff places
    // each new strip there and its offsets do not grow with the output. Other seeks are simply
    // granted.
    static toff_t seekProc(thandle_t, toff_t offset, int whence) { return whence == SEEK_END ? kHeaderBytes : offset; }
    static int closeProc(thandle_t) { return 0; }
    static toff_t sizeProc(thandle_t) { return kHeaderBytes; }

    static constexpr toff_t kHeaderBytes = 8;
    StripLayout layout;
    bool swapSamples;
    TIFF* tif = nullptr;
    ByteBuffer* capture = nullptr;
};

} // namespace

// Whole rows that fit the target, kept between 1 and the height: rows of 6,000 bytes give 10 to a
// strip, and rows of 100,000 give 0, raised to 1. Rows of no bytes all go into one strip, and a
// height of 0 still yields 1, which keeps the clamp's limits in order.
std::uint32_t rowsPerStripFor(std::size_t rowBytes, std::uint32_t height) {
    const std::size_t rows = rowBytes == 0 ? height : kStripInputBytes / rowBytes;
    return static_cast<std::uint32_t>(std::clamp<std::size_t>(rows, 1, std::max<std::uint32_t>(height, 1)));
}

// Returns null for uncompressed output, so the caller must check before calling compress. The
// layout is copied into the compressor and need not outlive this call.
std::unique_ptr<StripCompressor> makeStripCompressor(const StripLayout& layout) {
    const StripLayout& l = layout;
    switch (l.compression) {
    case TiffCompression::deflate: return std::make_unique<DeflateStrips>(l);
    case TiffCompression::zstd: return std::make_unique<ZstdStrips>(l);
    case TiffCompression::lzw: return std::make_unique<LzwStrips>(l);
    case TiffCompression::none: break;
    }
    return nullptr;
}

} // namespace geospot_tool
