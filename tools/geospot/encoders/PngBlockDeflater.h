// The deflate of one block of a PNG's zlib stream at a level 0 to 9. No one
// engine suits every picture: ISA-L is many times faster than zlib but finds
// fewer matches; zlib's run-length strategy is fast and tight on smooth and
// flat pictures and on rows of few values (where zlib's own match search
// walks its long hash chains for nothing); zlib's search finds what the
// others miss in 16-bit samples and palette indices. A level names engines;
// each compresses the block primed with the same window and the smallest
// result is kept, so that the output depends on the block alone, and a higher
// level, naming more engines, is never larger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ByteBuffer.h"
#include "IsalBlocks.h"
#include "ZlibBlocks.h"

namespace geospot_tool {

// What a PNG's rows hold.
enum class PngRows {
    bytePicture,  // filtered samples of 8 bits: grey or RGB
    widePicture,  // filtered samples of 16 bits
    indices,      // unfiltered palette indices or packed samples
};

// The engines of each level. 0: stored. 1: ISA-L's first pass. 8-bit
// pictures, 2: also zlib's runs where the first pass left less than 0.6 of
// the block; 3 to 6 (6 the default): also ISA-L's deeper search, unless runs
// won by a tenth; 7: runs and the deeper search wherever the block shrank
// below 0.6, the deeper search elsewhere; 8: all three on every block; 9: and
// zlib's level 9. 16-bit pictures and indices, 2 to 9: the first pass and zlib at the level.
class PngBlockDeflater {
public:
    // level 0 (stored) to 9. Throws std::bad_alloc.
    PngBlockDeflater(int level, PngRows rows);

    // As ZlibBlockCompressor::compress: appends the block to out.
    void compress(const std::uint8_t* preceding, std::size_t precedingBytes, const std::uint8_t* data,
                  std::size_t bytes, bool last, ByteBuffer& out);

private:
    // Compresses with one more engine into `trial` and keeps it if smaller.
    template <typename Engine>
    void tryAlso(Engine& engine, const std::uint8_t* preceding, std::size_t precedingBytes, const std::uint8_t* data,
                 std::size_t bytes, bool last, ByteBuffer& out, std::size_t start);

    int level;
    bool picture;  // engines chosen for 8-bit pictures
    std::unique_ptr<IsalBlockCompressor> quick;  // ISA-L level 1
    std::unique_ptr<IsalBlockCompressor> deep;   // ISA-L level 3
    std::unique_ptr<ZlibBlockCompressor> runs;   // zlib, runs of one byte only
    std::unique_ptr<ZlibBlockCompressor> zlib;   // zlib's own search at the level
    ByteBuffer trial;
};

} // namespace geospot_tool
