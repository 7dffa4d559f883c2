// A 64-bit hash of a byte stream fed in pieces of any size: the checksum of
// the pixel bytes that the module delivers, rows taken one after another.
// Eight multiply-accumulate lanes run over 64-byte stripes, in the manner of
// XXH3, are stirred every kilobyte and mixed into one value at the end. A
// vector path computes exactly what the plain path does, several times faster.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace geospot_tool {

class RowHash {
public:
    enum class Path { plain, avx2 };
    static bool available(Path path);

    RowHash();                   // the fastest path this processor offers
    explicit RowHash(Path path);  // a path that must be available

    void update(const std::uint8_t* data, std::size_t length);
    std::uint64_t digest() const;
    static std::string hex(std::uint64_t value);  // 16 lower-case hex digits

    static constexpr std::size_t kStripeBytes = 64;
    static constexpr unsigned kStripesPerStir = 16;

private:
    void addStripes(const std::uint8_t* data, std::size_t stripes);

    Path path;
    std::uint64_t lanes[8];
    unsigned stripesSinceStir = 0;
    std::uint8_t pending[kStripeBytes] = {};
    std::size_t pendingLength = 0;
    std::uint64_t totalLength = 0;
};

} // namespace geospot_tool
