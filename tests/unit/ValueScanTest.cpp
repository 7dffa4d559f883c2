// The value conversions behind the keyword scanner and the palette text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// The C library's sscanf with "%lf" is the reference, on the whole text.
TEST(ScanReal, ConvertsExactlyAsTheCLibrarysScanning) {
    const std::string longDigits = "0." + std::string(300, '0') + "15";
    const std::string longHexPrefix = "0x" + std::string(300, 'g');
    const char* inputs[] = {
        "\n  2.5e-1x", "  .", "", " \t\r\n", "10", "-3.5", "+.5", "1.", "-.", "+", "-",
        "0x", "0X", "-0x", "0xg", "0xp3", "0x1", "0x1.8p1", "0x.", "0x1p", "00x", "0x1e",
        "1e", "1e+", "1e-", "1e5", "100ergs", "1,5", "1e400", "-1e400", "1e-400",
        "inf", "INF", "infx", "infin", "infinity", "-Infinity", "nan", "NaN", "nan(12)", "in", "na",
        "2\r\n", "7;", longDigits.c_str(), longHexPrefix.c_str(),
    };
    for (const char* text : inputs) {
        double expected = -7.0;
        const bool expectConverted = std::sscanf(text, "%lf", &expected) == 1;
        double value = -7.0;
        const bool converted = scanReal(text, &value);
        EXPECT_EQ(converted, expectConverted) << '"' << text << '"';
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(value)) << '"' << text << '"';
        } else {
            EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
                << '"' << text << "\" gives " << value << ", not " << expected;
        }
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
