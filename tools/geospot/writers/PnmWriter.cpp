// Netpbm: P6 for RGB and for palette images, whose colour map is applied;
// P5 for grey, with maxval 65535 and big-endian samples for 16 bits, and
// samples of 1, 2 and 4 bits scaled to the full range of 8 (3 of 2 bits is 255).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ImageWriter.h"
#include "RowBuffer.h"
#include "PackedSamples.h"
#include "StoredSamples.h"

using geospot_client::Colour;
using geospot_client::ImageInfo;
using geospot_client::packedSample;
using geospot_client::reverseSampleBytes;

namespace geospot_tool {

namespace {

class PnmWriter final : public ImageWriter {
public:
    // The header goes out here, before any row, so making the writer already writes to the stream
    // and can throw WriteError. put and fail rely on target and stream, which are set by then.
    PnmWriter(AtomicOutputFile& out, const ImageInfo& info, const PixelModel& pixels)
        : target(out.target()), stream(out.stream()), model(pixels), colourMap(info.colourMap),
          width(static_cast<std::size_t>(info.width)), height(info.height),
          rowBytes(static_cast<std::size_t>(info.rowBytes())) {
        const bool grey = model.colour == ColourModel::grey;
        const std::string header = std::string(grey ? "P5\n" : "P6\n") + std::to_string(info.width) + " " +
                                   std::to_string(info.height) + "\n" + (model.bitDepth == 16 ? "65535" : "255") + "\n";
        put(header.data(), header.size());
        // The size is also the number of bytes written per row, even where the row goes out
        // directly and the buffer's contents stay unused. For a width of 100 that is 300 bytes for
        // RGB or palette and 100 for 4-bit grey, one byte per sample.
        const std::size_t bytes = model.colour != ColourModel::grey ? 3 * width : model.bitDepth < 8 ? width : info.rowBytes();
        converted.resize(bytes);
    }

    void write(RowSource& rows) override {
        // One buffer serves all rows; each read refills it, so putRow is free to change it.
        RowBuffer row(rowBytes);
        for (std::int32_t y = 0; y < height; ++y) {
            rows.read(0, y, 1, row.data());
            putRow(row.data());
        }
        // stdio may still hold the last bytes, so a full disk can show up only at this flush.
        if (std::fflush(stream) != 0) fail();
    }

private:
    // May reorder the bytes of row in place.
    void putRow(std::uint8_t* row) {
        switch (model.colour) {
        case ColourModel::rgb: put(row, converted.size()); return;
        case ColourModel::grey:
            if (model.bitDepth == 8) {
                put(row, converted.size());
                return;
            }
            if (model.bitDepth < 8) {
                const auto bits = static_cast<unsigned>(model.bitDepth);
                const unsigned top = (1u << bits) - 1u;
                // Rounded up to whole bytes: 10 samples of 2 bits take (20 + 7) / 8 = 3.
                const std::size_t packedBytes = (width * bits + 7) / 8;
                for (std::size_t x = 0; x < width; ++x) {
                    // Multiplied before dividing, or all but the top value would become 0. 255 is
                    // a multiple of 1, 3 and 15, so nothing is rounded: 5 of 4 bits gives 5 * 255
                    // / 15 = 85.
                    converted[x] = static_cast<std::uint8_t>(packedSample(row, packedBytes, x, bits) * 255u / top);
                }
                break;
            }
            // 16 bits: big-endian in the file, delivered little-endian.
            reverseSampleBytes(row, converted.size(), 16);
            put(row, converted.size());
            return;
        case ColourModel::palette: {
            const auto bits = static_cast<unsigned>(model.bitDepth);
            const std::size_t packedBytes = (width * bits + 7) / 8;
            for (std::size_t x = 0; x < width; ++x) {
                // Palette samples have at most 8 bits, so the index stays within the map's 256
                // entries.
                const Colour& c = colourMap[packedSample(row, packedBytes, x, bits)];
                converted[3 * x] = c.r;
                converted[3 * x + 1] = c.g;
                converted[3 * x + 2] = c.b;
            }
            break;
        }
        }
        // Reached by the two cases that fill converted, narrow grey and palette; the others have
        // written the row and returned.
        put(converted.data(), converted.size());
    }
    void put(const void* data, std::size_t n) {
        if (std::fwrite(data, 1, n, stream) != n) fail();
    }
    [[noreturn]] void fail() const {
        // EIO stands in when errno is 0, so that the message does not report success as the
        // reason.
        failOutput(target, std::strerror(errno != 0 ? errno : EIO));
    }

    std::string target;
    std::FILE* stream;
    PixelModel model;
    // A copy, like the model, so the writer does not need the ImageInfo after construction.
    std::array<Colour, 256> colourMap;
    std::size_t width;
    std::int32_t height;
    std::size_t rowBytes;  // as delivered
    std::vector<std::uint8_t> converted;
};

} // namespace

std::unique_ptr<ImageWriter> makePnmWriter(AtomicOutputFile& out, const ImageInfo& info, const PixelModel& model,
                                           const EncodeSettings& /*settings*/) {
    return std::make_unique<PnmWriter>(out, info, model);
}

} // namespace geospot_tool
