// Netpbm: P6 for RGB and for palette images, whose colour map is applied;
// P5 for grey, with maxval 65535 and big-endian samples for 16 bits.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ImageWriter.h"
#include "RowBuffer.h"
#include "PackedSamples.h"

namespace geospot_tool {

namespace {

class PnmWriter final : public ImageWriter {
public:
    PnmWriter(AtomicOutputFile& out, const ImageInfo& info, const PixelModel& pixels)
        : target(out.target()), stream(out.stream()), model(pixels), colourMap(info.colourMap),
          width(static_cast<std::size_t>(info.width)), height(info.height),
          rowBytes(static_cast<std::size_t>(info.rowBytes())) {
        const bool grey = model.colour == ColourModel::grey;
        const std::string header = std::string(grey ? "P5\n" : "P6\n") + std::to_string(info.width) + " " +
                                   std::to_string(info.height) + "\n" + (model.bitDepth == 16 ? "65535" : "255") + "\n";
        put(header.data(), header.size());
        const std::size_t bytes = model.colour == ColourModel::grey ? info.rowBytes() : 3 * width;
        converted.resize(bytes);
    }

    void write(RowSource& rows) override {
        RowBuffer row(rowBytes);
        for (std::int32_t y = 0; y < height; ++y) {
            rows.read(0, y, 1, row.data());
            putRow(row.data());
        }
        if (std::fflush(stream) != 0) fail();
    }

private:
    void putRow(const std::uint8_t* row) {
        switch (model.colour) {
        case ColourModel::rgb: put(row, converted.size()); return;
        case ColourModel::grey:
            if (model.bitDepth != 16) {
                put(row, converted.size());
                return;
            }
            for (std::size_t i = 0; i + 1 < converted.size(); i += 2) {
                converted[i] = row[i + 1];
                converted[i + 1] = row[i];
            }
            break;
        case ColourModel::palette: {
            const auto bits = static_cast<unsigned>(model.bitDepth);
            const std::size_t packedBytes = (width * bits + 7) / 8;
            for (std::size_t x = 0; x < width; ++x) {
                const Colour& c = colourMap[packedSample(row, packedBytes, x, bits)];
                converted[3 * x] = c.r;
                converted[3 * x + 1] = c.g;
                converted[3 * x + 2] = c.b;
            }
            break;
        }
        }
        put(converted.data(), converted.size());
    }
    void put(const void* data, std::size_t n) {
        if (std::fwrite(data, 1, n, stream) != n) fail();
    }
    [[noreturn]] void fail() const {
        failOutput(target, std::strerror(errno != 0 ? errno : EIO));
    }

    std::string target;
    std::FILE* stream;
    PixelModel model;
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
