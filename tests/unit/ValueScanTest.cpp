// The value conversions behind the keyword scanner and the palette text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "header/ValueScan.h"

namespace {

using geospot::scanInt32;
using geospot::scanReal;
using geospot::scanWord;

TEST(ScanInt32, StopsAfterTheDigitsAndTellsWhere) {
    const char text[] = " \t\n-42,7";
    std::int32_t value = 0;
    const char* end = nullptr;
    ASSERT_TRUE(scanInt32(text, &value, &end));
    EXPECT_EQ(value, -42);
    EXPECT_EQ(*end, ',');
}

TEST(ScanInt32, NothingToConvertLeavesValueAndEnd) {
    const char* inputs[] = {"", "   ", "x1", "-", "+ 1", "\r\n"};
    for (const char* text : inputs) {
        std::int32_t value = 99;
        const char* end = text;
        EXPECT_FALSE(scanInt32(text, &value, &end)) << '"' << text << '"';
        EXPECT_EQ(value, 99);
        EXPECT_EQ(end, text);
    }
}

TEST(ScanInt32, OutOfRangeSaturatesAt32Bits) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"2147483647", INT32_MAX},           {"2147483648", INT32_MAX},  {"4294967296", INT32_MAX},
        {"18446744073709551617", INT32_MAX}, {"-2147483648", INT32_MIN}, {"-2147483649", INT32_MIN},
        {"-4294967296", INT32_MIN},
    };
    for (const auto& c : cases) {
        std::int32_t value = 0;
        const char* end = nullptr;
        ASSERT_TRUE(scanInt32(c.text, &value, &end)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(*end, '\0') << c.text;
    }
}

TEST(ScanReal, ConvertsAsFormattedScanningDoes) {
    double value = 0;
    EXPECT_TRUE(scanReal("\n  2.5e-1x", &value));
    EXPECT_DOUBLE_EQ(value, 0.25);
    value = 7;
    EXPECT_FALSE(scanReal("  .", &value));
    EXPECT_FALSE(scanReal("", &value));
    EXPECT_DOUBLE_EQ(value, 7);
}

TEST(ScanWord, FirstRunOfNonWhiteSpace) {
    const char text[] = " \t meters\rextra";
    const char* start = nullptr;
    const char* end = nullptr;
    ASSERT_TRUE(scanWord(text, &start, &end));
    EXPECT_EQ(std::string(start, end), "meters");
    EXPECT_FALSE(scanWord(" \t\r\n\v\f", &start, &end));
}

} // namespace
