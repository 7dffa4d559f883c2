// The checksum's hash is XXH64 with seed 0, fed in pieces of any size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RowHash.h"

using geospot_tool::RowHash;

namespace {

std::uint64_t hashOf(const std::string& text, std::size_t piece) {
    RowHash h;
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size(); at += piece) h.update(p + at, std::min(piece, text.size() - at));
    return h.digest();
}

TEST(RowHash, MatchesKnownXxh64Values) {
    struct Case {
        std::string text;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {"", 0xef46db3751d8e999ull},
        {"a", 0xd24ec4f1a98c6e5bull},
        {"abc", 0x44bc2cf5ad770999ull},
        {"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!", 0xaa4dcad69fac0eb3ull},
    };
    for (const Case& c : cases) EXPECT_EQ(hashOf(c.text, 1000), c.hash) << '"' << c.text << '"';
}

TEST(RowHash, PiecesOfAnySizeGiveTheSameHash) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += static_cast<char>(i * 7 + i / 13);
    const std::uint64_t whole = hashOf(text, text.size());
    for (std::size_t piece : {1u, 3u, 7u, 8u, 31u, 32u, 33u, 100u}) EXPECT_EQ(hashOf(text, piece), whole) << piece;
    EXPECT_NE(hashOf(text.substr(1), 1000), whole);
}

TEST(RowHash, PrintsSixteenHexDigits) {
    EXPECT_EQ(RowHash::hex(0xef46db3751d8e999ull), "ef46db3751d8e999");
    EXPECT_EQ(RowHash::hex(0x1ull), "0000000000000001");
}

} // namespace
