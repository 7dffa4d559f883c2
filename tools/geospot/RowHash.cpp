#include "RowHash.h"

#include <algorithm>
#include <cstring>

namespace geospot_tool {

namespace {

constexpr std::uint64_t P1 = 0x9e3779b185ebca87ull;
constexpr std::uint64_t P2 = 0xc2b2ae3d27d4eb4full;
constexpr std::uint64_t P3 = 0x165667b19e3779f9ull;
constexpr std::uint64_t P4 = 0x85ebca77c2b2ae63ull;
constexpr std::uint64_t P5 = 0x27d4eb2f165667c5ull;

inline std::uint64_t rotl(std::uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline std::uint64_t round(std::uint64_t acc, std::uint64_t input) { return rotl(acc + input * P2, 31) * P1; }

inline std::uint64_t merge(std::uint64_t acc, std::uint64_t lane) { return (acc ^ round(0, lane)) * P1 + P4; }

// Four independent lanes over 32-byte stripes keep the multipliers busy.
inline const std::uint8_t* stripes(std::uint64_t (&v)[4], const std::uint8_t* p, const std::uint8_t* end) {
    std::uint64_t v0 = v[0], v1 = v[1], v2 = v[2], v3 = v[3];
    while (end - p >= 32) {
        v0 = round(v0, load64(p));
        v1 = round(v1, load64(p + 8));
        v2 = round(v2, load64(p + 16));
        v3 = round(v3, load64(p + 24));
        p += 32;
    }
    v[0] = v0;
    v[1] = v1;
    v[2] = v2;
    v[3] = v3;
    return p;
}

} // namespace

void RowHash::update(const std::uint8_t* data, std::size_t length) {
    totalLength += length;
    const std::uint8_t* p = data;
    const std::uint8_t* end = data + length;
    if (pendingLength > 0) {
        const std::size_t take = std::min<std::size_t>(32 - pendingLength, length);
        std::memcpy(pending + pendingLength, p, take);
        pendingLength += take;
        p += take;
        if (pendingLength < 32) return;
        stripes(lanes, pending, pending + 32);
        pendingLength = 0;
    }
    p = stripes(lanes, p, end);
    pendingLength = static_cast<std::size_t>(end - p);
    if (pendingLength > 0) std::memcpy(pending, p, pendingLength);
}

std::uint64_t RowHash::digest() const {
    std::uint64_t h;
    if (totalLength >= 32) {
        h = rotl(lanes[0], 1) + rotl(lanes[1], 7) + rotl(lanes[2], 12) + rotl(lanes[3], 18);
        for (std::uint64_t lane : lanes) h = merge(h, lane);
    } else {
        h = P5;  // seed 0
    }
    h += totalLength;
    const std::uint8_t* p = pending;
    const std::uint8_t* end = pending + pendingLength;
    for (; end - p >= 8; p += 8) h = rotl(h ^ round(0, load64(p)), 27) * P1 + P4;
    if (end - p >= 4) {
        h = rotl(h ^ (static_cast<std::uint64_t>(load32(p)) * P1), 23) * P2 + P3;
        p += 4;
    }
    for (; p < end; ++p) h = rotl(h ^ (static_cast<std::uint64_t>(*p) * P5), 11) * P1;
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

std::string RowHash::hex(std::uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[value & 0xf];
        value >>= 4;
    }
    return text;
}

} // namespace geospot_tool
