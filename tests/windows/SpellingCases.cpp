// XDIM/YDIM spellings under the home platform's own runtime: the table the
// Linux tests hold the module to is what msvcrt.dll's "%lf" reads, and the
// module's conversion, built with the DLL's flags, reads every spelling and
// a run of generated texts exactly as msvcrt.dll does.
#include <cstdint>
#include <cstring>

#include "support/Check.h"
#include "support/HostRuntime.h"
#include "support/Text.h"
#include "header/ValueScan.h"
#include "tests/support/RealSpellings.h"

using namespace wintest;

namespace {

Text spelledText(const spellings::RealSpelling& row) {
    return Text(row.head) + Text(static_cast<std::size_t>(row.fillCount), row.fill) + Text(row.tail);
}

Text shown(const Text& text) {
    return text.size() <= 60 ? text : text.substr(0, 40) + "..." + text.substr(text.size() - 20);
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Reading {
    bool converts;
    double value;
};

Reading byRuntime(const Text& text) {
    double value = -7.0;
    const bool converts = sscanf(text.c_str(), "%lf", &value) == 1;
    return {converts, converts ? value : -7.0};
}

Reading byModule(const Text& text) {
    double value = -7.0;
    const bool converts = geospot::scanReal(text.c_str(), &value);
    return {converts, value};
}

void checkSame(const Reading& got, const Reading& expected) {
    CHECK_EQ(got.converts, expected.converts);
    if (got.converts && expected.converts && !sameBits(got.value, expected.value)) {
        fail(__FILE__, __LINE__, "got " + describe(got.value) + ", expected " + describe(expected.value));
    }
}

// A small generator of its own, so that every run makes the same texts.
class Generator {
public:
    unsigned below(unsigned n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(state >> 33) % n;
    }

private:
    std::uint64_t state = 20261225;
};

} // namespace

TEST_CASE(theSpellingTableIsWhatMsvcrtReads) {
    for (const auto& row : spellings::kRealSpellings) {
        const Text text = spelledText(row);
        Row label("\"" + shown(text) + "\"");
        checkSame(byRuntime(text), Reading{row.converts, row.value});
    }
}

TEST_CASE(theModuleReadsEverySpellingAsMsvcrt) {
    for (const auto& row : spellings::kRealSpellings) {
        const Text text = spelledText(row);
        Row label("\"" + shown(text) + "\"");
        checkSame(byModule(text), byRuntime(text));
    }
}

// Texts of the characters that matter to a number (digits, points, exponent
// marks, signs, white space) and a few that do not, and long decimals with
// exponents across the range. Byte 0xFF is left out: Wine's msvcrt.dll takes
// it for the end of the text (a sign-extended EOF), which Windows' does not.
TEST_CASE(theModuleReadsGeneratedTextsAsMsvcrt) {
    static const char kAlphabet[] = "0123456789012345678901234567890123456789"
                                    ".eEdD+-.eEdD+- \t\n\r\v\fxX,;#iInNaAfF\x80\xa0";
    Generator random;
    for (int i = 0; i < 20000; ++i) {
        Text text;
        const unsigned length = random.below(30);
        for (unsigned k = 0; k < length; ++k) text += kAlphabet[random.below(sizeof kAlphabet - 1)];
        Row label("\"" + shown(text) + "\"");
        checkSame(byModule(text), byRuntime(text));
    }
    for (int i = 0; i < 3000; ++i) {
        Text text = random.below(4) == 0 ? "-" : "";
        const unsigned length = 1 + (random.below(8) == 0 ? random.below(900) : random.below(40));
        const unsigned point = random.below(length + 1);
        for (unsigned k = 0; k < length; ++k) {
            if (k == point) text += '.';
            text += static_cast<char>('0' + (random.below(3) == 0 ? 0 : random.below(10)));
        }
        if (random.below(4) != 0) {
            const long long exponent = static_cast<long long>(random.below(720)) - 360 - point;
            text += (random.below(2) == 0 ? "e" : "d") + Text::number(exponent);
        }
        Row label("\"" + shown(text) + "\"");
        checkSame(byModule(text), byRuntime(text));
    }
}
