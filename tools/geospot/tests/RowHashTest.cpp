// The checksum's hash: XXH3-64 however the bytes are cut into pieces, with
// the values xxhsum -H3 prints, since users compare checksums with it.
#include <gtest/gtest.h>

#include <xxhash.h>

#include <algorithm>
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

std::uint64_t hashOf(const std::vector<std::uint8_t>& bytes, std::size_t piece) {
    RowHash h;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        h.update(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    return h.digest();
}

TEST(RowHash, EveryCutGivesTheHashOfTheWhole) {
    // Lengths around XXH3's short-input forms (16, 128, 240 bytes), its
    // stripes (64) and blocks (1024) and its streaming buffer (256).
    for (std::size_t n : {0u, 1u, 3u, 16u, 17u, 128u, 129u, 240u, 241u, 256u, 1023u, 1024u, 1025u, 5000u, 70001u}) {
        const std::vector<std::uint8_t> bytes = pattern(n);
        const std::uint64_t whole = XXH3_64bits(bytes.data(), bytes.size());
        for (std::size_t piece : {1u, 7u, 64u, 100u, 1024u, 65536u}) {
            EXPECT_EQ(hashOf(bytes, piece), whole) << n << " bytes in pieces of " << piece;
        }
    }
}

TEST(RowHash, GivesTheValuesXxhsumPrints) {
    struct Case {
        std::string text;
        const char* hex;  // xxhsum -H3 of the text
    };
    const Case cases[] = {{"", "2d06800538d394c2"}, {"abc", "78af5f94892f3950"}, {"\n", "384868fba0c21fdc"}};
    for (const Case& c : cases) {
        RowHash h;
        h.update(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
        EXPECT_EQ(RowHash::hex(h.digest()), c.hex) << '"' << c.text << '"';
    }
}

TEST(RowHash, PrintsSixteenHexDigits) {
    EXPECT_EQ(RowHash::hex(0xef46db3751d8e999ull), "ef46db3751d8e999");
    EXPECT_EQ(RowHash::hex(0x1ull), "0000000000000001");
}

} // namespace
