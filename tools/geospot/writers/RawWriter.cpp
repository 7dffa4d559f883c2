// Raw: the rows exactly as the module delivers them, one after another, with
// no header; what the checksum hashes.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ImageWriter.h"
#include "RowBuffer.h"

using geospot_client::ImageInfo;

namespace geospot_tool {

namespace {

class RawWriter final : public ImageWriter {
public:
    RawWriter(AtomicOutputFile& out, const ImageInfo& info)
        : target(out.target()), stream(out.stream()), rowBytes(static_cast<std::size_t>(info.rowBytes())),
          height(info.height) {}

    // One row buffer is refilled for the whole image, so memory stays at a single row whatever the
    // height. Rows go from the top down as worker 0, the order RowSource asks of a worker.
    void write(RowSource& rows) override {
        RowBuffer row(rowBytes);
        for (std::int32_t y = 0; y < height; ++y) {
            rows.read(0, y, 1, row.data());
            if (std::fwrite(row.data(), 1, rowBytes, stream) != rowBytes) fail();
        }
        // stdio may still hold the last rows; flushing here lets a full disk fail this call.
        if (std::fflush(stream) != 0) fail();
    }

private:
    [[noreturn]] void fail() const {
        // errno can still be 0 after a short write; EIO then keeps the message from reading as
        // success.
        failOutput(target, std::strerror(errno != 0 ? errno : EIO));
    }

    std::string target;
    std::FILE* stream;
    std::size_t rowBytes;
    std::int32_t height;
};

} // namespace

std::unique_ptr<ImageWriter> makeRawWriter(AtomicOutputFile& out, const ImageInfo& info) {
    return std::make_unique<RawWriter>(out, info);
}

} // namespace geospot_tool
