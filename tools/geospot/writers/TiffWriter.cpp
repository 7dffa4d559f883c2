// TIFF through libtiff: RGB, grey (of 1 to 32 bits, unsigned, signed or
// IEEE floating point, as SampleFormat says) or palette colour with the
// colour map as its ColorMap, and the resolution with its unit; strips uncompressed or
// compressed with LZW, deflate or zstd, with the horizontal predictor on
// whole samples.
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CoderLevels.h"
#include "ChunkedOutput.h"
#include "ImageWriter.h"
#include "OrderedPipeline.h"
#include "StripCompressor.h"

using geospot_client::ImageInfo;
using geospot_client::PixelType;

namespace geospot_tool {

namespace {

// libtiff's handlers are process-wide; each thread keeps the last message of its own.
thread_local char tiffMessage[512];

void onTiffError(const char* module, const char* format, va_list args) {
    std::vsnprintf(tiffMessage, sizeof tiffMessage, format, args);
    (void)module;
}

void installHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(&onTiffError);
        TIFFSetWarningHandler(nullptr);
    });
}

std::uint16_t compressionCode(TiffCompression c) {
    switch (c) {
    case TiffCompression::none: return COMPRESSION_NONE;
    case TiffCompression::lzw: return COMPRESSION_LZW;
    case TiffCompression::deflate: return COMPRESSION_ADOBE_DEFLATE;
    case TiffCompression::zstd: return COMPRESSION_ZSTD;
    }
    return COMPRESSION_NONE;
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// Differencing helps whole samples of pictures; palette indices and packed
// sub-byte samples gain nothing from it.
bool predictorHelps(const PixelModel& model, TiffCompression c) {
    return c != TiffCompression::none && model.colour != ColourModel::palette && model.bitDepth >= 8;
}

StripLayout stripLayoutOf(const ImageInfo& info, const PixelModel& model, const EncodeSettings& settings) {
    StripLayout l;
    l.compression = settings.tiffCompression;
    l.level = settings.level;
    l.predictor = predictorHelps(model, settings.tiffCompression);
    l.width = static_cast<std::uint32_t>(info.width);
    l.height = static_cast<std::uint32_t>(info.height);
    l.samplesPerPixel = static_cast<std::uint16_t>(model.colour == ColourModel::rgb ? 3 : 1);
    l.bitsPerSample = static_cast<std::uint16_t>(model.bitDepth);
    l.rowBytes = static_cast<std::size_t>(info.rowBytes());
    l.rowsPerStrip = rowsPerStripFor(l.rowBytes, l.height);
    return l;
}

// Strips handed to a worker at once: about 256 KiB of rows, at least one strip.
std::uint32_t stripsPerGroupFor(const StripLayout& l) {
    constexpr std::size_t kGroupBytes = 256 * 1024;
    const std::size_t stripBytes = static_cast<std::size_t>(l.rowsPerStrip) * l.rowBytes;
    const std::size_t strips = stripBytes == 0 ? 1 : kGroupBytes / stripBytes;
    const std::uint32_t all = (l.height + l.rowsPerStrip - 1) / l.rowsPerStrip;
    return static_cast<std::uint32_t>(std::clamp<std::size_t>(strips, 1, std::max<std::uint32_t>(all, 1)));
}

// Strips of rows, compressed on the image's threads and written in order.
// The file is little-endian whatever the host, as the delivered samples are,
// so that strips are stored as they are made.
class TiffWriter final : public ImageWriter {
public:
    TiffWriter(AtomicOutputFile& out, const ImageInfo& info, const PixelModel& model, const EncodeSettings& settings)
        : target(out.target()), layout(stripLayoutOf(info, model, settings)),
          stripsPerGroup(stripsPerGroupFor(layout)), groupRows(stripsPerGroup * layout.rowsPerStrip) {
        installHandlers();
        tiffMessage[0] = '\0';
        try {
            if (const CoderLevels* coder = coderLevelsOf(OutputFormat::tiff, layout.compression))
                layout.level = levelToUse(*coder, layout.level);
        } catch (const WriteError& e) {
            fail(e.what());
        }
        const int fd = ::dup(out.descriptor());  // libtiff closes what it is given
        if (fd < 0) fail();
        tif.reset(TIFFFdOpen(fd, target.c_str(), "wl"));
        if (tif == nullptr) {
            ::close(fd);
            fail();
        }
        const bool rgb = model.colour == ColourModel::rgb;
        const auto photometric = static_cast<std::uint16_t>(
            rgb ? PHOTOMETRIC_RGB : model.colour == ColourModel::palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_MINISBLACK);
        bool ok = TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, layout.width) &&
                  TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, layout.height) &&
                  TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample) &&
                  TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel) &&
                  TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, photometric) &&
                  TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, static_cast<std::uint16_t>(PLANARCONFIG_CONTIG)) &&
                  TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, compressionCode(layout.compression)) &&
                  TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
        if (ok && model.sampleType != PixelType::unsignedInteger) {
            const auto format = static_cast<std::uint16_t>(model.sampleType == PixelType::signedInteger ? SAMPLEFORMAT_INT
                                                                                                        : SAMPLEFORMAT_IEEEFP);
            ok = TIFFSetField(tif.get(), TIFFTAG_SAMPLEFORMAT, format);
        }
        if (ok && layout.predictor) {
            ok = TIFFSetField(tif.get(), TIFFTAG_PREDICTOR, static_cast<std::uint16_t>(PREDICTOR_HORIZONTAL));
        }
        if (ok && model.colour == ColourModel::palette) {
            // TIFF colour maps hold 16-bit components: 255 scales to 65535.
            const auto n = static_cast<std::size_t>(model.paletteSize);
            red.resize(n);
            green.resize(n);
            blue.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                red[i] = static_cast<std::uint16_t>(info.colourMap[i].r * 257);
                green[i] = static_cast<std::uint16_t>(info.colourMap[i].g * 257);
                blue[i] = static_cast<std::uint16_t>(info.colourMap[i].b * 257);
            }
            ok = TIFFSetField(tif.get(), TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        }
        if (ok && info.resolutionUnit >= 1 && info.resolutionUnit <= 3) {
            ok = TIFFSetField(tif.get(), TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint16_t>(info.resolutionUnit));
            // A rational cannot hold an infinite or negative resolution, and
            // libtiff stores the two together, the one not given as 0: both
            // are left out when either cannot be held.
            const auto held = [](float r) { return std::isfinite(r) && r > 0; };
            if (ok && held(info.xResolution) && held(info.yResolution)) {
                ok = TIFFSetField(tif.get(), TIFFTAG_XRESOLUTION, static_cast<double>(info.xResolution)) &&
                     TIFFSetField(tif.get(), TIFFTAG_YRESOLUTION, static_cast<double>(info.yResolution));
            }
        }
        if (!ok) fail();
        // Uncompressed strips are as fast to read as to write: two threads,
        // one reading the rows of a strip while the other writes the last.
        const bool compressed = layout.compression != TiffCompression::none;
        const unsigned threads = compressed ? settings.threads : std::min(settings.threads, 2u);
        compressors.resize(threads <= 1 ? 1 : threads);
        chunks = std::make_unique<ChunkedOutput>(
            threads, layout.height, groupRows, [this, compressed](Chunk& group, unsigned w) { encodeGroup(group, w, compressed); },
            [this](Chunk& group) { writeGroup(group); });
    }
    TiffWriter(const TiffWriter&) = delete;
    TiffWriter& operator=(const TiffWriter&) = delete;

    void write(RowSource& rows) override {
        chunks->run(rows);
        errno = 0;
        if (TIFFFlush(tif.get()) != 1) failWriting();
        tif.reset();
    }

private:
    // A chunk is a few consecutive strips, so that a worker reading its own
    // rows reads a stretch of the file at a time. Each strip is compressed on
    // its own, into one piece of the chunk's output.
    void encodeGroup(Chunk& group, unsigned w, bool compressed) {
        const std::uint32_t firstStrip = static_cast<std::uint32_t>(group.index) * stripsPerGroup;
        group.input.resize(static_cast<std::size_t>(group.rows) * layout.rowBytes);
        chunks->rows().read(w, static_cast<std::int32_t>(firstStrip * layout.rowsPerStrip), group.rows, group.input.data());
        if (compressed && compressors[w] == nullptr) compressors[w] = makeStripCompressor(layout);
        for (std::uint32_t row = 0, k = 0; row < group.rows; row += layout.rowsPerStrip, ++k) {
            const std::uint32_t rows = std::min(layout.rowsPerStrip, group.rows - row);
            const std::size_t bytes = static_cast<std::size_t>(rows) * layout.rowBytes;
            if (compressed) {
                const std::size_t before = group.output.size();
                compressors[w]->compress(
                    StripRows{group.input.data() + static_cast<std::size_t>(row) * layout.rowBytes, bytes, rows,
                              firstStrip + k},
                    group.output);
                group.pieces.push_back(group.output.size() - before);
            } else {
                group.pieces.push_back(bytes);
            }
        }
        if (!compressed) group.output.swap(group.input);
    }
    void writeGroup(Chunk& group) {
        tiffMessage[0] = '\0';
        std::uint32_t strip = static_cast<std::uint32_t>(group.index) * stripsPerGroup;
        std::size_t at = 0;
        for (const std::size_t bytes : group.pieces) {
            errno = 0;
            if (TIFFWriteRawStrip(tif.get(), strip++, group.output.data() + at, static_cast<tmsize_t>(bytes)) < 0) {
                failWriting();
            }
            at += bytes;
        }
    }
    [[noreturn]] void fail(const std::string& why) const { failOutput(target, why); }
    [[noreturn]] void fail() const {
        fail(tiffMessage[0] != '\0' ? std::string(tiffMessage) : std::string(std::strerror(errno)));
    }
    // libtiff says only "Write error at scanline 60": the user wants the
    // system's reason (a full disk), as the other formats give it.
    [[noreturn]] void failWriting() const {
        if (errno != 0) fail(std::strerror(errno));
        fail();
    }

    std::string target;
    StripLayout layout;
    std::uint32_t stripsPerGroup;
    std::uint32_t groupRows;
    std::unique_ptr<TIFF, TiffCloser> tif;
    std::vector<std::uint16_t> red, green, blue;
    std::vector<std::unique_ptr<StripCompressor>> compressors;
    std::unique_ptr<ChunkedOutput> chunks;  // last: its threads stop before the rest goes
};

} // namespace

std::unique_ptr<ImageWriter> makeTiffWriter(AtomicOutputFile& out, const ImageInfo& info, const PixelModel& model,
                                            const EncodeSettings& settings) {
    return std::make_unique<TiffWriter>(out, info, model, settings);
}

} // namespace geospot_tool
