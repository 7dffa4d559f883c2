// The checksum of an image: XXH3-64 (libxxhash, seed 0) of the pixel bytes
// the module delivers, rows taken one after another and fed in pieces of
// any size. Anyone can reproduce it from the raw output:
// `geospot convert FILE --format raw -o - | xxhsum -H3`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct XXH3_state_s;

namespace geospot_tool {

class RowHash {
public:
    RowHash();  // throws std::bad_alloc
    ~RowHash();
    RowHash(const RowHash&) = delete;
    RowHash& operator=(const RowHash&) = delete;

    void update(const std::uint8_t* data, std::size_t length);
    std::uint64_t digest() const;
    static std::string hex(std::uint64_t value);  // 16 lower-case hex digits, as xxhsum prints them

private:
    XXH3_state_s* state;
};

} // namespace geospot_tool
