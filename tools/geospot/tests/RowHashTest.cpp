// The checksum's hash: the same value on every path and however the bytes
// are cut into pieces, sensitive to every bit and to the length, and stable
// from one version to the next, since users keep checksums to compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "RowHash.h"

using geospot_tool::RowHash;

namespace {

std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return bytes;
}

std::uint64_t hashOf(const std::vector<std::uint8_t>& bytes, std::size_t piece, RowHash::Path path) {
    RowHash h(path);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        h.update(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    return h.digest();
}

std::uint64_t hashOf(const std::string& text) {
    RowHash h(RowHash::Path::plain);
    h.update(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return h.digest();
}

TEST(RowHash, EveryPathAndEveryCutGiveTheSameValue) {
    ASSERT_TRUE(RowHash::available(RowHash::Path::plain));
    std::vector<RowHash::Path> paths = {RowHash::Path::plain};
    if (RowHash::available(RowHash::Path::avx2)) paths.push_back(RowHash::Path::avx2);
    // Lengths around stripes (64 bytes) and stirs (1 KiB), and a long run.
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 200; ++n) lengths.push_back(n);
    for (std::size_t n : {1023u, 1024u, 1025u, 2047u, 2048u, 4096u + 65u, 100000u}) lengths.push_back(n);
    for (std::size_t n : lengths) {
        const auto bytes = pattern(n);
        const std::uint64_t whole = hashOf(bytes, n == 0 ? 1 : n, RowHash::Path::plain);
        for (RowHash::Path path : paths) {
            for (std::size_t piece : {1u, 7u, 63u, 64u, 65u, 1000u, 5000u}) {
                ASSERT_EQ(hashOf(bytes, piece, path), whole) << n << " bytes in pieces of " << piece;
            }
        }
    }
}

TEST(RowHash, EveryBitAndTheLengthCount) {
    const auto bytes = pattern(1100);  // past one stir
    const std::uint64_t original = hashOf(bytes, bytes.size(), RowHash::Path::plain);
    std::set<std::uint64_t> seen = {original};
    for (std::size_t bit = 0; bit < bytes.size() * 8; ++bit) {
        auto flipped = bytes;
        flipped[bit / 8] = static_cast<std::uint8_t>(flipped[bit / 8] ^ (1u << (bit % 8)));
        EXPECT_TRUE(seen.insert(hashOf(flipped, flipped.size(), RowHash::Path::plain)).second) << "bit " << bit;
    }
    std::set<std::uint64_t> zeros;
    for (std::size_t n = 0; n <= 300; ++n) {
        EXPECT_TRUE(zeros.insert(hashOf(std::vector<std::uint8_t>(n, 0), 64, RowHash::Path::plain)).second)
            << n << " zero bytes hash like fewer";
    }
}

TEST(RowHash, KeepsItsValuesFromVersionToVersion) {
    struct Case {
        std::string text;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {"", 0x40421230a9aea2d0ull},
        {"a", 0x141578f2c71fbfe0ull},
        {"GeoSPOT rows, one after another, make the checksum of an image.", 0x33dffdf83cc61c91ull},
    };
    for (const Case& c : cases) EXPECT_EQ(RowHash::hex(hashOf(c.text)), RowHash::hex(c.hash)) << '"' << c.text << '"';
}

TEST(RowHash, PrintsSixteenHexDigits) {
    EXPECT_EQ(RowHash::hex(0xef46db3751d8e999ull), "ef46db3751d8e999");
    EXPECT_EQ(RowHash::hex(0x1ull), "0000000000000001");
}

} // namespace
