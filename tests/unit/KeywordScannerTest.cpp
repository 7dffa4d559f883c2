// Looking keywords up in header text: the line-start and last-line rules, the
// one-character separator, the three conversions, and what each lookup tells
// apart (absent, found but not converted, converted).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "header/KeywordScanner.h"

namespace {

using geospot::Lookup;
using geospot::lookUpKeyword;

constexpr Lookup absent = Lookup::absent;
constexpr Lookup notConverted = Lookup::notConverted;
constexpr Lookup converted = Lookup::converted;

// No row's text converts to this number, so a target that still holds it was not written.
constexpr std::int32_t kUntouched = -777;

struct LongCase {
    const char* name;
    std::string text;  // may hold NUL bytes; its size is the text length
    const char* keyword;
    Lookup found;
    std::int32_t value;  // kUntouched when the target must keep its value
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LongCase; a failure then shows the row's name in place of raw bytes.
void PrintTo(const LongCase& c, std::ostream* os) { *os << c.name; }

// Exactly one character after the keyword is skipped, whatever it is; blanks and line ends before
// the number are then passed over. So "NCOLS=100" gives 100, "NCOLS100" loses its 1 and gives 0
// from "00", "NBANDSX 4" spends the X and gives 4, and "NCOLS = 100" spends the blank and stops at
// "=". 4294967297 is 2^32 + 1, which would wrap to 1, so INT32_MAX shows a clamp.
const LongCase kLongCases[] = {
    {"atTextStartIgnoringCase", "ncols 512\n", "NCOLS", converted, 512},
    {"mixedCase", "NcOlS 9\n", "NCOLS", converted, 9},
    {"afterLineFeed", "NROWS 3\nncols 512\n", "NCOLS", converted, 512},
    {"firstLineWins", "NCOLS 10\nNCOLS 20\n", "NCOLS", converted, 10},
    {"prefixOfLongerWord", "NBANDSX 4\n", "NBANDS", converted, 4},
    {"blanksBeforeKeywordNotALineStart", "  NCOLS 5\n", "NCOLS", absent, kUntouched},
    {"lastLineSubstring", "  NCOLS 5", "NCOLS", converted, 5},
    {"lastLineSubstringOfLongerKeyword", "NCOLS 1\nRECORDSKIPBYTES 12", "SKIPBYTES", converted, 12},
    {"lastLineSubstringIsCaseSensitive", "NCOLS 1\nrecordskipbytes 12", "SKIPBYTES", absent, kUntouched},
    {"noLastLineAfterFinalLineFeed", "NCOLS 1\nRECORDSKIPBYTES 12\n", "SKIPBYTES", absent, kUntouched},
    {"onlyLineFeedIsLastByteNoSubstringSearch", "XNCOLS 5\n", "NCOLS", absent, kUntouched},
    {"digitAsSeparator", "NCOLS100\n", "NCOLS", converted, 0},
    {"equalsAsSeparator", "NCOLS=100\n", "NCOLS", converted, 100},
    {"spacedEqualsDoesNotConvert", "NCOLS = 100\n", "NCOLS", notConverted, kUntouched},
    {"tabSeparatorAndTabBeforeValue", "NCOLS\t\t7\n", "NCOLS", converted, 7},
    {"valueOnNextLine", "NCOLS\n512\n", "NCOLS", converted, 512},
    {"blanksThenValueOnNextLine", "NCOLS   \n512\n", "NCOLS", converted, 512},
    {"carriageReturnEndsValue", "NCOLS 12\r\nNROWS 3\r\n", "NCOLS", converted, 12},
    {"carriageReturnLineEnds", "NCOLS 12\r\nNROWS 3\r\n", "NROWS", converted, 3},
    {"negative", "NCOLS -5\n", "NCOLS", converted, -5},
    {"plusSign", "NCOLS +5\n", "NCOLS", converted, 5},
    {"keywordEndsText", "NROWS 3\nNCOLS", "NCOLS", notConverted, kUntouched},
    {"keywordBeforeNulReadsNothingBeyond", std::string("NCOLS\0 5", 8), "NCOLS", notConverted, kUntouched},
    {"keywordOnlyAfterNul", std::string("NROWS 3\n\0NCOLS 5\n", 17), "NCOLS", absent, kUntouched},
    {"lastLineSearchStopsAtNul", std::string("NROWS 3\nX\0NCOLS 5", 17), "NCOLS", absent, kUntouched},
    {"emptyText", "", "NCOLS", absent, kUntouched},
    {"saturatesAbove32Bits", "NCOLS 99999999999\n", "NCOLS", converted, INT32_MAX},
    {"saturatesBelow32Bits", "NCOLS -99999999999\n", "NCOLS", converted, INT32_MIN},
    {"largest32BitValue", "NCOLS 2147483647\n", "NCOLS", converted, INT32_MAX},
    {"oneAboveLargestSaturates", "NCOLS 2147483648\n", "NCOLS", converted, INT32_MAX},
    {"smallest32BitValue", "NCOLS -2147483648\n", "NCOLS", converted, INT32_MIN},
    {"wrapWouldGiveSmallValue", "NCOLS 4294967297\n", "NCOLS", converted, INT32_MAX},
    {"signWithoutDigits", "NCOLS - 5\n", "NCOLS", notConverted, kUntouched},
    {"manyLeadingZeros", "NCOLS 0000000000000000000042\n", "NCOLS", converted, 42},
};

// The plain TESTs below use the same name, but the rows run as Lookup/KeywordLong, so the filter
// KeywordLong.* leaves the rows out.
class KeywordLong : public testing::TestWithParam<LongCase> {};

TEST_P(KeywordLong, FindsAndConverts) {
    const LongCase& c = GetParam();
    std::int32_t value = kUntouched;
    // The length counts the bytes behind an embedded NUL too, so the rows with one show that the
    // lookup stops at the NUL itself and not just at the length.
    EXPECT_EQ(lookUpKeyword(c.keyword, c.text.c_str(), static_cast<int>(c.text.size()), &value), c.found);
    EXPECT_EQ(value, c.value);
}

// The lambda turns the row's name into the test's suffix; GoogleTest accepts only letters, digits
// and underscores there, and no name twice.
INSTANTIATE_TEST_SUITE_P(Lookup, KeywordLong, testing::ValuesIn(kLongCases),
                         [](const testing::TestParamInfo<LongCase>& param) { return std::string(param.param.name); });

TEST(KeywordLong, TextLengthDecidesWhetherTheLineFeedIsTheLast) {
    // Same bytes: with the length at the line feed the text has no last line;
    // told it is longer, the lookup goes on to "NCOLS 5" after it.
    const char text[] = "X 1\nNCOLS 5";
    std::int32_t value = kUntouched;
    // 4 counts "X 1" and its line feed; 11 counts the whole array without its closing NUL.
    EXPECT_EQ(lookUpKeyword("NCOLS", text, 4, &value), absent);
    EXPECT_EQ(lookUpKeyword("NCOLS", text, 11, &value), converted);
    EXPECT_EQ(value, 5);
}

// 5000 nines overflow 64-bit integers as well, so a wider sum that is narrowed at the end is not
// enough.
TEST(KeywordLong, DigitsRunningFarBeyondTheRangeSaturate) {
    const std::string text = "NCOLS " + std::string(5000, '9') + "\n";
    std::int32_t value = 0;
    EXPECT_EQ(lookUpKeyword("NCOLS", text.c_str(), static_cast<int>(text.size()), &value), converted);
    EXPECT_EQ(value, INT32_MAX);
}

struct DoubleCase {
    const char* name;
    const char* text;
    Lookup found;
    double value;
};

void PrintTo(const DoubleCase& c, std::ostream* os) { *os << c.name; }

// This is minus 2^-3, exact in binary, and no row converts to it, so a target left alone compares
// equal.
constexpr double kUntouchedReal = -0.125;

// "word" ends as notConverted and "notFound" as absent, and both must leave the target alone;
// "integer" also shows that a carriage return ends a number.
const DoubleCase kDoubleCases[] = {
    {"decimal", "XDIM 0.5\n", converted, 0.5},
    {"exponent", "XDIM 1e3\n", converted, 1000.0},
    {"negative", "XDIM -2.25\n", converted, -2.25},
    {"leadingDot", "XDIM .25\n", converted, 0.25},
    {"integer", "XDIM 10\r\n", converted, 10.0},
    {"word", "XDIM abc\n", notConverted, kUntouchedReal},
    {"notFound", "YDIM 3\n", absent, kUntouchedReal},
};

class KeywordDouble : public testing::TestWithParam<DoubleCase> {};

TEST_P(KeywordDouble, FindsAndConverts) {
    const DoubleCase& c = GetParam();
    double value = kUntouchedReal;
    const std::string text = c.text;
    EXPECT_EQ(lookUpKeyword("XDIM", text.c_str(), static_cast<int>(text.size()), &value), c.found);
    EXPECT_DOUBLE_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(Lookup, KeywordDouble, testing::ValuesIn(kDoubleCases),
                         [](const testing::TestParamInfo<DoubleCase>& param) { return std::string(param.param.name); });

struct StringCase {
    const char* name;
    const char* text;
    Lookup found;
    const char* value;  // "former" when the string keeps its content
};

void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }

// After the one skipped character, blanks and line ends before the word are passed over, and the
// word ends at the next blank or line end. "MAPUNITS\nmeters\n" spends its line feed as the
// separator and finds "meters", while "MAPUNITS\n" at the end of the text spends it and has no
// word left.
const StringCase kStringCases[] = {
    {"spacesBeforeWord", "MAPUNITS   meters\n", converted, "meters"},
    {"firstWordOnly", "MAPUNITS meters extra\n", converted, "meters"},
    {"carriageReturnEndsWord", "MAPUNITS feet\r\nXDIM 2\r\n", converted, "feet"},
    {"lastLineWithoutLineFeed", "XDIM 2\nMAPUNITS inches", converted, "inches"},
    {"nothingAfterKeyword", "XDIM 2\nMAPUNITS\n", notConverted, "former"},
    {"keywordEndsText", "XDIM 2\nMAPUNITS", notConverted, "former"},
    {"notFound", "XDIM 2\n", absent, "former"},
    {"wordFromNextLine", "MAPUNITS\nmeters\n", converted, "meters"},
};

class KeywordString : public testing::TestWithParam<StringCase> {};

TEST_P(KeywordString, FindsAndConverts) {
    const StringCase& c = GetParam();
    CString value("former");
    const std::string text = c.text;
    EXPECT_EQ(lookUpKeyword("MAPUNITS", text.c_str(), static_cast<int>(text.size()), &value), c.found);
    EXPECT_STREQ(value.c_str(), c.value);
    // EXPECT_STREQ stops at the first NUL, so the length is checked apart: once "feet" replaces
    // "former" it must be 4, not the old 6.
    EXPECT_EQ(value.GetLength(), std::string(c.value).size());
}

INSTANTIATE_TEST_SUITE_P(Lookup, KeywordString, testing::ValuesIn(kStringCases),
                         [](const testing::TestParamInfo<StringCase>& param) { return std::string(param.param.name); });

TEST(KeywordString, LongWordFitsWhateverTheStringHeldBefore) {
    const std::string word(100000, 'm');
    const std::string text = "MAPUNITS " + word;
    // The string starts with one character, so the lookup itself must make room for all 100000;
    // the text has no line feed, so the word runs to its very end.
    CString value("x");
    EXPECT_EQ(lookUpKeyword("MAPUNITS", text.c_str(), static_cast<int>(text.size()), &value), converted);
    EXPECT_EQ(value.GetLength(), word.size());
    EXPECT_EQ(std::string(value.c_str()), word);
}

TEST(KeywordScanner, NeverWritesToTheText) {
    const std::string original = "NCOLS 10\nMAPUNITS meters\nXDIM 2.5";
    std::string text = original;
    std::int32_t n = 0;
    double d = 0;
    CString s;
    // The type of the target pointer picks the conversion. NCOLS opens the text, MAPUNITS follows
    // a line feed and XDIM stands on the last line, which has none, so each keyword is found in a
    // different kind of place.
    lookUpKeyword("NCOLS", text.c_str(), static_cast<int>(text.size()), &n);
    lookUpKeyword("XDIM", text.c_str(), static_cast<int>(text.size()), &d);
    lookUpKeyword("MAPUNITS", text.c_str(), static_cast<int>(text.size()), &s);
    EXPECT_EQ(text, original);
    EXPECT_EQ(n, 10);
    EXPECT_DOUBLE_EQ(d, 2.5);
    EXPECT_STREQ(s.c_str(), "meters");
}

} // namespace
