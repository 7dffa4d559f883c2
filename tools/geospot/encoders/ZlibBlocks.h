// One zlib stream made of blocks compressed apart, on several threads. Each
// block is raw deflate primed with the 32 KiB of stream that precede it and
// ended by a full flush (the last one by the stream's end), so the blocks
// joined after the zlib header, with the Adler-32 of the whole combined from
// those of the blocks, are one standard stream, close in size to compressing
// it in one pass.
#pragma once

#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ByteBuffer.h"

namespace geospot_tool {

constexpr std::size_t kZlibWindowBytes = 32 * 1024;

// A compressor of blocks, one per worker thread.
class ZlibBlockCompressor {
public:
    // level 0 to 9; strategy a zlib strategy such as Z_FILTERED; longestChain,
    // when not 0, bounds the links of a hash chain that the match search of
    // level 8 or 9 walks (their own: 1,024 and 4,096). Throws std::bad_alloc.
    ZlibBlockCompressor(int level, int strategy, int longestChain = 0);
    ~ZlibBlockCompressor();
    ZlibBlockCompressor(const ZlibBlockCompressor&) = delete;
    ZlibBlockCompressor& operator=(const ZlibBlockCompressor&) = delete;

    // Appends the compressed block to out. preceding: the stream's bytes
    // before the block (only the last 32 KiB count); last: the stream ends with this block.
    void compress(const std::uint8_t* preceding, std::size_t precedingBytes, const std::uint8_t* data,
                  std::size_t bytes, bool last, ByteBuffer& out);

private:
    void tune();
    z_stream stream{};
    int level;
    int chain;
};

// The two bytes that open a zlib stream of this level, as zlib writes them.
std::array<std::uint8_t, 2> zlibHeader(int level);

// The Adler-32 of a whole stream, block by block in order.
class Adler32Sum {
public:
    void addBlock(std::uint32_t blockAdler, std::uint64_t blockBytes);
    static std::uint32_t of(const std::uint8_t* data, std::size_t bytes);
    std::uint32_t value() const { return sum; }
    // The stream's last four bytes: the sum, most significant byte first.
    std::array<std::uint8_t, 4> trailer() const;

private:
    std::uint32_t sum = 1;  // of nothing
};

} // namespace geospot_tool
