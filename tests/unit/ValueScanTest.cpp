// The value conversions behind the keyword scanner and the palette text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "header/ValueScan.h"
#include "RealSpellings.h"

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

// The C library's sscanf with "%ld" is the reference, held to 32 bits by
// saturation (a long has 64 bits here, 32 on the module's home platform).
TEST(ScanInt32, ConvertsExactlyAsTheCLibrarysScanningWithin32Bits) {
    const char* inputs[] = {"", "  ", "12", "-0", "+7", "- 1", "+-1", "0x10", "007", "1e3", "\t\n\v\f\r 42", "-",
                            "+", "x", "1,5", "12\r\n", "2147483648", "-2147483649", "99999999999999999999", ".5"};
    for (const char* text : inputs) {
        long expected = 0;
        const bool expectConverted = std::sscanf(text, "%ld", &expected) == 1;
        std::int32_t value = -7;
        EXPECT_EQ(scanInt32(text, &value), expectConverted) << '"' << text << '"';
        if (expectConverted) {
            EXPECT_EQ(value, std::clamp<long>(expected, INT32_MIN, INT32_MAX)) << '"' << text << '"';
        } else {
            EXPECT_EQ(value, -7) << '"' << text << '"';
        }
    }
}

std::string spelledText(const spellings::RealSpelling& row) {
    return row.head + std::string(static_cast<std::size_t>(row.fillCount), row.fill) + row.tail;
}

// The table holds what the home platform's runtime reads (the Windows tests
// check it against msvcrt.dll's own scanning).
TEST(ScanReal, ReadsEverySpellingAsTheHomePlatformsRuntime) {
    for (const auto& row : spellings::kRealSpellings) {
        const std::string text = spelledText(row);
        SCOPED_TRACE('"' + text.substr(0, 60) + '"');
        double value = -7.0;
        ASSERT_EQ(scanReal(text.c_str(), &value), row.converts);
        const double expected = row.converts ? row.value : -7.0;
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " is not " << expected;
    }
}

// Where the text is a plain decimal number, the C library's strtod (correctly
// rounded) is an independent reference for the rounding: mantissas of up to
// 900 digits, exponents across the whole range and beyond it.
TEST(ScanReal, RoundsPlainDecimalsAsTheCLibrary) {
    std::mt19937 random(20261225);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int i = 0; i < 20000; ++i) {
        std::string text = below(4) == 0 ? "-" : "";
        const int length = 1 + (below(8) == 0 ? below(900) : below(40));
        std::string digits;
        for (int k = 0; k < length; ++k) digits += static_cast<char>('0' + (below(3) == 0 ? 0 : below(10)));
        const int point = below(length + 1);
        text += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
        if (below(4) != 0) text += "e" + std::to_string(below(720) - 360 - point);
        SCOPED_TRACE(text);
        double value = 0.0;
        ASSERT_TRUE(scanReal(text.c_str(), &value));
        const double expected = std::strtod(text.c_str(), nullptr);
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " is not " << expected;
    }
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
