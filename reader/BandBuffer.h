// One band row's buffer of a three-band reader: zeroed, so that columns no
// band row reaches come out as 0, and taken from the system's zero pages
// when large, so that its memory is paid for as rows fill it, not before.
#pragma once

#include <cstddef>
#include <cstdint>

namespace geospot {

class BandBuffer {
public:
    BandBuffer() noexcept = default;
    BandBuffer(const BandBuffer&) = delete;
    BandBuffer& operator=(const BandBuffer&) = delete;
    ~BandBuffer() { release(); }

    // Replaces the buffer by one of bytes zeroed bytes (at least one) that
    // starts on a cache line. Raises CMemoryException when it cannot be had.
    void allocate(std::size_t bytes);
    void release() noexcept;

    std::uint8_t* data() const noexcept { return block; }
    std::size_t size() const noexcept { return blockBytes; }

private:
    std::uint8_t* block = nullptr;
    std::size_t blockBytes = 0;
    bool fromPages = false;
};

} // namespace geospot
