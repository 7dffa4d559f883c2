// Raw: the rows exactly as the module delivers them, one after another, with
// no header; what the checksum hashes.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ImageWriter.h"

namespace geospot_tool {

namespace {

class RawWriter final : public ImageWriter {
public:
    RawWriter(AtomicOutputFile& out, const ImageInfo& info)
        : target(out.target()), stream(out.stream()), rowBytes(static_cast<std::size_t>(info.rowBytes())) {}

    void writeRow(const std::uint8_t* row) override {
        if (std::fwrite(row, 1, rowBytes, stream) != rowBytes) fail();
    }
    void finish() override {
        if (std::fflush(stream) != 0) fail();
    }

private:
    [[noreturn]] void fail() const {
        throw WriteError("output " + target + " could not be written: " + std::strerror(errno != 0 ? errno : EIO));
    }

    std::string target;
    std::FILE* stream;
    std::size_t rowBytes;
};

} // namespace

std::unique_ptr<ImageWriter> makeRawWriter(AtomicOutputFile& out, const ImageInfo& info) {
    return std::make_unique<RawWriter>(out, info);
}

} // namespace geospot_tool
