// PNG: RGB, grey of 8 or 16 bits, or a palette image that keeps the colour
// map as its PLTE; the pixel density where the unit is absolute. libpng
// writes the chunks; the rows are filtered and the image's one zlib stream
// compressed here, in blocks of rows on the threads the image is given.
#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CoderLevels.h"
#include "ChunkedOutput.h"
#include "ImageWriter.h"
#include "OrderedPipeline.h"
#include "PngBlockDeflater.h"
#include "PngRowFilter.h"
#include "StoredSamples.h"
#include "ZlibBlocks.h"

using geospot_client::Colour;
using geospot_client::ImageInfo;
using geospot_client::reverseSampleBytes;

namespace geospot_tool {

namespace {

// Rows of at least this much filtered stream make one block: the zlib
// stream's unit of parallel work, a few of them alive per thread. The
// blocks depend on the image alone, never on the thread count.
constexpr std::size_t kBlockStreamBytes = 256 * 1024;

// libpng's structures, freed on every path out of the writer.
struct PngHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[256] = {};
    PngHandles() = default;
    ~PngHandles() { png_destroy_write_struct(&png, &info); }
    PngHandles(const PngHandles&) = delete;
    PngHandles& operator=(const PngHandles&) = delete;
};

// The shape of the image's zlib stream: its blocks of rows and what each
// needs of the rows before it.
struct StreamLayout {
    std::size_t rowBytes = 0;       // unfiltered
    std::size_t filteredBytes = 0;  // the filter type byte and the row
    std::size_t bytesPerPixel = 1;
    bool chooseFilters = true;
    std::uint32_t height = 0;
    std::uint32_t blockRows = 1;
    // Rows before a block that it filters again: those whose filtered bytes
    // fill the 32 KiB window, and the one above them.
    std::uint32_t contextRows = 1;
};

StreamLayout streamLayoutOf(const ImageInfo& info, const PixelModel& model) {
    StreamLayout s;
    s.rowBytes = static_cast<std::size_t>(info.rowBytes());
    s.filteredBytes = s.rowBytes + 1;
    const int channels = model.colour == ColourModel::rgb ? 3 : 1;
    s.bytesPerPixel = std::max<std::size_t>(1, static_cast<std::size_t>(channels * model.bitDepth / 8));
    // Palette and sub-byte rows stay unfiltered: filters find nothing in indices.
    s.chooseFilters = model.colour != ColourModel::palette && model.bitDepth >= 8;
    s.height = static_cast<std::uint32_t>(info.height);
    const std::size_t windowRows = (kZlibWindowBytes + s.filteredBytes - 1) / s.filteredBytes;
    s.contextRows = static_cast<std::uint32_t>(windowRows + 1);
    const std::size_t rows = (kBlockStreamBytes + s.filteredBytes - 1) / s.filteredBytes;
    s.blockRows = static_cast<std::uint32_t>(std::max<std::size_t>(rows, s.contextRows));
    return s;
}

PngRows rowsOf(const PixelModel& model) {
    if (model.colour == ColourModel::palette || model.bitDepth < 8) return PngRows::indices;
    return model.bitDepth == 8 ? PngRows::bytePicture : PngRows::widePicture;
}

// Where a block lies in the image: its first row, the rows before it that it
// filters again (fewer near the top), and whether the stream ends with it.
struct BlockPlace {
    std::uint64_t firstRow;
    std::size_t context;
    bool last;
};

BlockPlace placeOf(const StreamLayout& s, const Chunk& block) {
    const std::uint64_t firstRow = static_cast<std::uint64_t>(block.index) * s.blockRows;
    return {firstRow, static_cast<std::size_t>(std::min<std::uint64_t>(s.contextRows, firstRow)),
            firstRow + block.rows >= s.height};
}

// What one worker keeps between blocks.
struct BlockWorker {
    PngBlockDeflater deflater;
    ByteBuffer filtered;
    std::vector<std::uint8_t> zeros;  // the row above the first
    // The last rows of the worker's previous block: the context of the next
    // block when that follows on.
    std::vector<std::uint8_t> tail;
    std::uint64_t tailEnd = 0;  // the row after them
    BlockWorker(int level, PngRows rows) : deflater(level, rows) {}
};

// Fills a block's input, its context rows and then its own, from the rows
// the worker reads itself. The context comes from the worker's previous
// block when that ends where this one starts; otherwise every row lies
// further down than the worker's reader has been, as blocks are at least as
// tall as their context.
void fetchBlock(const StreamLayout& s, bool swap, RowSource& rows, unsigned worker, Chunk& block, BlockWorker& w) {
    const BlockPlace place = placeOf(s, block);
    const std::uint64_t firstRow = place.firstRow;
    const std::size_t context = place.context;
    const std::size_t total = context + block.rows;
    block.input.resize(total * s.rowBytes);
    std::size_t have = 0;
    if (context > 0 && w.tailEnd == firstRow && w.tail.size() >= context * s.rowBytes) {
        std::memcpy(block.input.data(), w.tail.data() + (w.tail.size() - context * s.rowBytes), context * s.rowBytes);
        have = context;
    }
    std::uint8_t* fresh = block.input.data() + have * s.rowBytes;
    // The context rows are some other block's own: read again, they count once.
    if (have < context) {
        rows.readAgain(worker, static_cast<std::int32_t>(firstRow - context + have),
                       static_cast<std::uint32_t>(context - have), fresh);
    }
    rows.read(worker, static_cast<std::int32_t>(firstRow), block.rows, block.input.data() + context * s.rowBytes);
    // PNG holds 16-bit samples most significant byte first; delivered ones are little-endian.
    if (swap) {
        for (std::size_t r = have; r < total; ++r) reverseSampleBytes(block.input.data() + r * s.rowBytes, s.rowBytes, 16);
    }
    const std::size_t keep = std::min<std::size_t>(s.contextRows, total) * s.rowBytes;
    w.tail.assign(block.input.end() - static_cast<std::ptrdiff_t>(keep), block.input.end());
    w.tailEnd = firstRow + block.rows;
}

// A block's input: its context rows, then its own rows. Fills the block's
// output with its compressed stream and its checksum with the Adler-32 of its
// filtered rows.
void compressBlock(const StreamLayout& s, Chunk& block, BlockWorker& w) {
    const auto [firstRow, context, last] = placeOf(s, block);
    const std::size_t rows = context + block.rows;
    // From the image's first row every row is filtered, below a row of zeros;
    // otherwise the first row only serves as the one above the next.
    const bool fromTop = firstRow == context;
    const std::size_t firstFiltered = fromTop ? 0 : 1;
    w.filtered.resize((rows - firstFiltered) * s.filteredBytes);
    if (fromTop) w.zeros.assign(s.rowBytes, 0);
    for (std::size_t r = firstFiltered; r < rows; ++r) {
        const std::uint8_t* row = block.input.data() + r * s.rowBytes;
        const std::uint8_t* prior = r == 0 ? w.zeros.data() : row - s.rowBytes;
        filterPngRow(row, prior, s.rowBytes, s.bytesPerPixel, s.chooseFilters,
                     w.filtered.data() + (r - firstFiltered) * s.filteredBytes);
    }
    const std::size_t precedingBytes = (context - firstFiltered) * s.filteredBytes;
    const std::uint8_t* own = w.filtered.data() + precedingBytes;
    const std::size_t ownBytes = static_cast<std::size_t>(block.rows) * s.filteredBytes;
    w.deflater.compress(w.filtered.data(), precedingBytes, own, ownBytes, last, block.output);
    block.checksum = Adler32Sum::of(own, ownBytes);
}

class PngWriter final : public ImageWriter {
public:
    PngWriter(AtomicOutputFile& out, const ImageInfo& info, const PixelModel& model, const EncodeSettings& settings)
        : target(out.target()), stream(out.stream()), layout(streamLayoutOf(info, model)),
          swapSamples(model.bitDepth == 16), level(settings.level) {
        try {
            level = levelToUse(*coderLevelsOf(OutputFormat::png, settings.tiffCompression), settings.level);
        } catch (const WriteError& e) {
            fail(e.what());
        }
        h.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &h, &PngWriter::onError, &PngWriter::onWarning);
        if (h.png == nullptr) fail("out of memory");
        // libpng's own limit of a million pixels a side is a guard for readers;
        // a PNG may be 2^31 - 1 pixels wide and high.
        png_set_user_limits(h.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        h.info = png_create_info_struct(h.png);
        if (h.info == nullptr) fail("out of memory");
        int type = PNG_COLOR_TYPE_GRAY;
        if (model.colour == ColourModel::rgb) type = PNG_COLOR_TYPE_RGB;
        else if (model.colour == ColourModel::palette) type = PNG_COLOR_TYPE_PALETTE;
        for (int i = 0; i < model.paletteSize; ++i) {
            const Colour& c = info.colourMap[static_cast<std::size_t>(i)];
            plte[i] = png_color{c.r, c.g, c.b};
        }
        const std::uint32_t xDensity = pixelsPerMetre(info.xResolution, info.resolutionUnit);
        const std::uint32_t yDensity = pixelsPerMetre(info.yResolution, info.resolutionUnit);
        if (!begin(static_cast<png_uint_32>(info.width), static_cast<png_uint_32>(info.height), model.bitDepth, type,
                   model.paletteSize, xDensity, yDensity)) {
            fail(h.message);
        }
        const unsigned threads = settings.threads <= 1 ? 1 : settings.threads;
        workers.resize(threads);
        chunks = std::make_unique<ChunkedOutput>(
            threads, layout.height, layout.blockRows,
            [this, rows = rowsOf(model)](Chunk& block, unsigned w) {
                if (workers[w] == nullptr) workers[w] = std::make_unique<BlockWorker>(level, rows);
                fetchBlock(layout, swapSamples, chunks->rows(), w, block, *workers[w]);
                compressBlock(layout, block, *workers[w]);
            },
            [this](Chunk& block) { emitBlock(block); });
    }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    void write(RowSource& rows) override {
        chunks->run(rows);
        if (!end()) fail(h.message);
        if (std::fflush(stream) != 0) fail(std::strerror(errno));
    }

private:
    void emitBlock(const Chunk& block) {
        adler.addBlock(block.checksum, static_cast<std::uint64_t>(block.rows) * layout.filteredBytes);
        if (!writeIdat(block.output.data(), block.output.size(), block.index == 0, placeOf(layout, block).last)) {
            fail(h.message);
        }
    }

    // libpng reports errors by a long jump back into these; nothing with a
    // destructor lives between their setjmp and the calls that may jump.
    bool begin(png_uint_32 width, png_uint_32 height, int depth, int type, int paletteSize, std::uint32_t xDensity,
               std::uint32_t yDensity) {
        if (setjmp(png_jmpbuf(h.png))) return false;
        png_set_write_fn(h.png, stream, &writeData, &flushData);
        png_set_IHDR(h.png, h.info, width, height, depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (paletteSize > 0) png_set_PLTE(h.png, h.info, plte, paletteSize);
        if (xDensity != 0 && yDensity != 0) png_set_pHYs(h.png, h.info, xDensity, yDensity, PNG_RESOLUTION_METER);
        png_write_info(h.png, h.info);
        return true;
    }
    // One IDAT per block; the first opens the zlib stream, the last closes it.
    bool writeIdat(const std::uint8_t* data, std::size_t bytes, bool first, bool last) {
        const std::array<std::uint8_t, 2> header = zlibHeader(level);
        const std::array<std::uint8_t, 4> trailer = adler.trailer();
        if (setjmp(png_jmpbuf(h.png))) return false;
        const std::size_t length = (first ? header.size() : 0) + bytes + (last ? trailer.size() : 0);
        png_write_chunk_start(h.png, reinterpret_cast<png_const_bytep>("IDAT"), static_cast<png_uint_32>(length));
        if (first) png_write_chunk_data(h.png, header.data(), header.size());
        png_write_chunk_data(h.png, data, bytes);
        if (last) png_write_chunk_data(h.png, trailer.data(), trailer.size());
        png_write_chunk_end(h.png);
        return true;
    }
    bool end() {
        if (setjmp(png_jmpbuf(h.png))) return false;
        png_write_chunk(h.png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
        return true;
    }

    [[noreturn]] void fail(const std::string& why) const { failOutput(target, why); }

    static void onError(png_structp p, png_const_charp text) {
        auto* handles = static_cast<PngHandles*>(png_get_error_ptr(p));
        std::strncpy(handles->message, text != nullptr ? text : "libpng error", sizeof handles->message - 1);
        png_longjmp(p, 1);
    }
    static void onWarning(png_structp, png_const_charp) {}
    // libpng's own stdio writer says only "Write Error"; the user wants the
    // system's reason (a full disk, a closed pipe).
    static void writeData(png_structp p, png_bytep data, png_size_t length) {
        if (std::fwrite(data, 1, length, static_cast<std::FILE*>(png_get_io_ptr(p))) != length) {
            png_error(p, std::strerror(errno != 0 ? errno : EIO));
        }
    }
    static void flushData(png_structp p) {
        if (std::fflush(static_cast<std::FILE*>(png_get_io_ptr(p))) != 0) png_error(p, std::strerror(errno));
    }

    std::string target;
    std::FILE* stream;
    StreamLayout layout;
    bool swapSamples;
    int level;
    PngHandles h;
    png_color plte[256] = {};
    Adler32Sum adler;
    std::vector<std::unique_ptr<BlockWorker>> workers;
    std::unique_ptr<ChunkedOutput> chunks;  // last: its threads stop before the rest goes
};

} // namespace

std::unique_ptr<ImageWriter> makePngWriter(AtomicOutputFile& out, const ImageInfo& info, const PixelModel& model,
                                           const EncodeSettings& settings) {
    return std::make_unique<PngWriter>(out, info, model, settings);
}

} // namespace geospot_tool
