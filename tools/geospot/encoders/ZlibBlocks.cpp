/*
 * Compresses one stretch of a zlib stream at a time and makes the header and checksum that frame
 * the joined stretches. A compressor keeps one z_stream for its lifetime and resets it for each
 * block, so a block depends only on its arguments, not on the block compressed before it. The
 * blocks' bytes must be joined in stream order after the header, and their Adler-32 sums added in
 * that same order before the trailer is taken.
 */
#include "ZlibBlocks.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

namespace geospot_tool {

namespace {

constexpr int kRawDeflate = -15;  // a 32 KiB window, no zlib header or trailer of its own
constexpr int kMemLevel = 8;      // zlib's default

} // namespace

ZlibBlockCompressor::ZlibBlockCompressor(int lvl, int strategy, int longestChain) : level(lvl), chain(longestChain) {
    // Whatever status zlib returns here is reported as std::bad_alloc.
    if (deflateInit2(&stream, level, Z_DEFLATED, kRawDeflate, kMemLevel, strategy) != Z_OK) throw std::bad_alloc();
    if (chain > 0 && level < 8) throw std::logic_error("a chain is bounded at levels 8 and 9 only");
}

// The level's own lengths (good, lazy, nice) with a shorter chain;
// deflateReset goes back to the level's own chain.
void ZlibBlockCompressor::tune() {
    if (chain <= 0) return;
    const bool nine = level == 9;
    // These lengths are zlib's own for levels 8 and 9, so only the chain differs from the plain
    // level.
    if (deflateTune(&stream, 32, nine ? 258 : 128, 258, chain) != Z_OK) throw std::logic_error("deflateTune failed");
}

ZlibBlockCompressor::~ZlibBlockCompressor() { deflateEnd(&stream); }

void ZlibBlockCompressor::compress(const std::uint8_t* preceding, std::size_t precedingBytes, const std::uint8_t* data,
                                   std::size_t bytes, bool last, ByteBuffer& out) {
    // The order is fixed: the reset clears the previous block and its tuning, and the dictionary
    // must be in place before the first input is fed.
    if (deflateReset(&stream) != Z_OK) throw std::logic_error("deflateReset failed");
    tune();
    // With 100,000 preceding bytes the window is 32,768 and the dictionary starts at offset
    // 67,232. The first block has none and skips the call.
    const std::size_t window = std::min(precedingBytes, kZlibWindowBytes);
    if (window > 0 &&
        deflateSetDictionary(&stream, preceding + (precedingBytes - window), static_cast<uInt>(window)) != Z_OK) {
        throw std::logic_error("deflateSetDictionary failed");
    }
    // zlib counts in uInt: feed the block in pieces that fit it.
    constexpr std::size_t kPiece = std::numeric_limits<uInt>::max() / 2;
    std::size_t fed = 0;
    for (;;) {
        // A piece is at most half of uInt's range, so the output room, somewhat larger than the
        // piece, still fits avail_out. An empty block gives one piece of 0 bytes, which still gets
        // its flush or stream end.
        const std::size_t piece = std::min(bytes - fed, kPiece);
        stream.next_in = const_cast<Bytef*>(data + fed);
        stream.avail_in = static_cast<uInt>(piece);
        fed += piece;
        const bool final = fed == bytes;
        // Only the final piece is flushed. The full flush ends the block on a byte boundary, which
        // is what lets the next block's bytes be appended directly.
        const int flush = !final ? Z_NO_FLUSH : last ? Z_FINISH : Z_FULL_FLUSH;
        int status = Z_OK;
        do {
            const std::size_t room = deflateBound(&stream, stream.avail_in) + 64;
            const std::size_t start = out.size();
            out.resize(start + room);
            stream.next_out = out.data() + start;
            stream.avail_out = static_cast<uInt>(room);
            status = deflate(&stream, flush);
            // Cuts the buffer back to what deflate wrote, so the next round appends without a gap.
            out.resize(start + (room - stream.avail_out));
            if (status == Z_STREAM_ERROR) throw std::logic_error("deflate failed");
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
        if (final) return;
    }
}

std::array<std::uint8_t, 2> zlibHeader(int level) {
    // CMF: deflate with a 32 KiB window. FLG: zlib's level class, then check bits.
    const unsigned cmf = 0x78;
    // Stays 2 for level 6 and for negative levels, zlib's default.
    unsigned levelClass = 2;
    if (level >= 0 && level < 2) levelClass = 0;
    else if (level >= 2 && level < 6) levelClass = 1;
    else if (level > 6) levelClass = 3;
    unsigned flg = levelClass << 6;
    // Makes the two bytes, read as one big-endian number, a multiple of 31. For level 6, 0x7880 is
    // 30,848, which leaves 3, so 28 is added and FLG becomes 0x9C. The addition is at most 31 and
    // stays within the five check bits.
    flg += 31 - (cmf * 256 + flg) % 31;
    return {static_cast<std::uint8_t>(cmf), static_cast<std::uint8_t>(flg)};
}

void Adler32Sum::addBlock(std::uint32_t blockAdler, std::uint64_t blockBytes) {
    // The length is needed because the bytes that follow shift the weight of the earlier ones in
    // the sum; blocks added out of order give a wrong total.
    sum = static_cast<std::uint32_t>(adler32_combine(sum, blockAdler, static_cast<z_off_t>(blockBytes)));
}

std::uint32_t Adler32Sum::of(const std::uint8_t* data, std::size_t bytes) {
    // Starts from zlib's initial value, 1, so an empty block sums to 1, the same as a fresh
    // Adler32Sum.
    uLong a = adler32_z(0L, Z_NULL, 0);
    a = adler32_z(a, data, bytes);
    return static_cast<std::uint32_t>(a);
}

std::array<std::uint8_t, 4> Adler32Sum::trailer() const {
    return {static_cast<std::uint8_t>(sum >> 24), static_cast<std::uint8_t>(sum >> 16),
            static_cast<std::uint8_t>(sum >> 8), static_cast<std::uint8_t>(sum)};
}

} // namespace geospot_tool
