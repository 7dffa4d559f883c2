/*
 * Compresses one block at a time with ISA-L and appends the raw deflate bytes to the caller's
 * buffer. The constructor allocates one stream and its level buffer, and compress starts the
 * stream afresh for each block, so history reaches a block only through the preceding bytes passed
 * in. Both are rewritten by each call, so one object serves one thread at a time.
 */
#include "IsalBlocks.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

namespace geospot_tool {

namespace {

constexpr std::size_t kWindowBytes = 32 * 1024;

std::size_t levelBufferBytes(int level) {
    switch (level) {
    case 1: return ISAL_DEF_LVL1_DEFAULT;
    case 2: return ISAL_DEF_LVL2_DEFAULT;
    default: return ISAL_DEF_LVL3_DEFAULT;
    }
}

} // namespace

void IsalBlockCompressor::StreamDeleter::operator()(isal_zstream* s) const { delete s; }

IsalBlockCompressor::IsalBlockCompressor(int l)
    : stream(new isal_zstream()), levelBuffer(levelBufferBytes(l)), level(std::clamp(l, 1, ISAL_DEF_MAX_LEVEL)) {}

IsalBlockCompressor::~IsalBlockCompressor() = default;

void IsalBlockCompressor::compress(const std::uint8_t* preceding, std::size_t precedingBytes, const std::uint8_t* data,
                                   std::size_t bytes, bool last, ByteBuffer& out) {
    isal_zstream& s = *stream;
    // Initialising resets the stream, so the level, its buffer and the format are set again after
    // it, and the dictionary goes in before any input.
    isal_deflate_init(&s);
    s.level = static_cast<std::uint32_t>(level);
    s.level_buf = levelBuffer.data();
    s.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
    s.gzip_flag = IGZIP_DEFLATE;
    s.hist_bits = 15;
    // Only the tail of the preceding bytes is in reach: of 40,000, the first 7,232 are skipped and
    // 32,768 kept.
    const std::size_t window = std::min(precedingBytes, kWindowBytes);
    // ISA-L only reads the dictionary, though its prototype says otherwise.
    if (window > 0 && isal_deflate_set_dict(&s, const_cast<std::uint8_t*>(preceding + (precedingBytes - window)),
                                            static_cast<std::uint32_t>(window)) != COMP_OK) {
        throw std::logic_error("isal_deflate_set_dict failed");
    }
    // ISA-L counts in 32 bits: feed the block in pieces that fit them.
    constexpr std::size_t kPiece = std::numeric_limits<std::uint32_t>::max() / 4;
    std::size_t fed = 0;
    // Runs at least once, even for zero bytes, so that an empty block still gets its flush or end
    // of stream. Only the final piece asks for either.
    for (;;) {
        const std::size_t piece = std::min(bytes - fed, kPiece);
        s.next_in = const_cast<std::uint8_t*>(data + fed);
        s.avail_in = static_cast<std::uint32_t>(piece);
        fed += piece;
        const bool final = fed == bytes;
        s.end_of_stream = final && last ? 1 : 0;
        s.flush = final && !last ? FULL_FLUSH : NO_FLUSH;
        // A full output buffer may mean more is pending, so the call is repeated with new room;
        // the last block also goes on until ISA-L reports its end state.
        do {
            // Stored blocks bound the growth: 5 bytes per 64 KiB, and the flush.
            const std::size_t room = s.avail_in + s.avail_in / 1024 + 1024;
            const std::size_t start = out.size();
            // Resizing may move the buffer, so next_out is taken afresh on each pass. The tail
            // ISA-L left unused is cut off after the call.
            out.resize(start + room);
            s.next_out = out.data() + start;
            s.avail_out = static_cast<std::uint32_t>(room);
            if (isal_deflate(&s) != COMP_OK) throw std::logic_error("isal_deflate failed");
            out.resize(start + (room - s.avail_out));
        } while (s.avail_in > 0 || s.avail_out == 0 || (s.end_of_stream != 0 && s.internal_state.state != ZSTATE_END));
        if (final) return;
    }
}

} // namespace geospot_tool
