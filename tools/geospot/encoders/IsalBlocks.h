// Blocks of one deflate stream compressed by Intel's ISA-L (igzip), primed
// and flushed as ZlibBlockCompressor's are, so that its blocks and zlib's
// join into the same stream: raw deflate primed with the 32 KiB of stream
// before the block, ended by a full flush or, for the last, by the end of the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ByteBuffer.h"

struct isal_zstream;

namespace geospot_tool {

class IsalBlockCompressor {
public:
    // level 1 to 3, ISA-L's own: 1 and 2 look for matches with one probe of
    // a hash, 3 searches further. Throws std::bad_alloc.
    explicit IsalBlockCompressor(int level);
    ~IsalBlockCompressor();
    IsalBlockCompressor(const IsalBlockCompressor&) = delete;
    IsalBlockCompressor& operator=(const IsalBlockCompressor&) = delete;

    // As ZlibBlockCompressor::compress: appends the block to out.
    void compress(const std::uint8_t* preceding, std::size_t precedingBytes, const std::uint8_t* data,
                  std::size_t bytes, bool last, ByteBuffer& out);

private:
    struct StreamDeleter {
        void operator()(isal_zstream* s) const;
    };
    std::unique_ptr<isal_zstream, StreamDeleter> stream;  // some 170 KiB: on the heap
    std::vector<std::uint8_t> levelBuffer;
    int level;
};

} // namespace geospot_tool
