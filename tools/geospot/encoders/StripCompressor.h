// The compressors of TIFF strips, one per worker thread: each turns the rows
// of one strip into the bytes stored for it, independently of every other
// strip, so that strips can be compressed on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ByteBuffer.h"
#include "TiffCompression.h"
#include "WriteError.h"

namespace geospot_tool {

struct StripLayout {
    TiffCompression compression = TiffCompression::lzw;
    int level = -1;  // deflate and zstd: the level to use, as the writer settled it
    bool predictor = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rowsPerStrip = 1;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t bitsPerSample = 8;
    std::size_t rowBytes = 0;
};

// The most rows whose bytes fit 64 KiB, at least one: large enough that the
// compressors find their matches, small enough that a strip per thread costs little.
std::uint32_t rowsPerStripFor(std::size_t rowBytes, std::uint32_t height);

// The rows of one strip as stored before compression.
struct StripRows {
    std::uint8_t* bytes;  // rows x rowBytes, samples little-endian; the compressor may change them
    std::size_t size;
    std::uint32_t rows;
    std::uint32_t index;  // the strip's number in the image
};

class StripCompressor {
public:
    virtual ~StripCompressor() = default;
    // Appends the bytes stored for the strip to out.
    virtual void compress(const StripRows& strip, ByteBuffer& out) = 0;

protected:
    StripCompressor() = default;
    StripCompressor(const StripCompressor&) = default;
    StripCompressor& operator=(const StripCompressor&) = default;
};

// For lzw, deflate and zstd. Throws WriteError when the codec cannot be set up.
std::unique_ptr<StripCompressor> makeStripCompressor(const StripLayout& layout);

} // namespace geospot_tool
