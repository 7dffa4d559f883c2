/*
 * Runs one lookup where lower-case text matches an upper-case keyword and converts.
 */
#include <gtest/gtest.h>

#include "header/KeywordScanner.h"

TEST(KeywordScannerSmoke, FindsLineStartKeyword) {
    const char text[] = "ncols 512\n";
    std::int32_t v = 0;
    EXPECT_EQ(geospot::findKeywordLong("NCOLS", text, 10, &v), 1);
    EXPECT_EQ(v, 512);
}
