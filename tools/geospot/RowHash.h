// XXH64 (seed 0) of a byte stream fed in pieces: the checksum of the pixel
// bytes that the module delivers, rows taken one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace geospot_tool {

class RowHash {
public:
    void update(const std::uint8_t* data, std::size_t length);
    std::uint64_t digest() const;
    static std::string hex(std::uint64_t value);  // 16 lower-case hex digits

private:
    std::uint64_t lanes[4] = {0x60ea27eeadc0b5d6ull, 0xc2b2ae3d27d4eb4full, 0ull, 0x61c8864e7a143579ull};
    std::uint8_t pending[32] = {};
    std::size_t pendingLength = 0;
    std::uint64_t totalLength = 0;
};

} // namespace geospot_tool
