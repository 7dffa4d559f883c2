#include "RealOracle.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Require.h"

namespace fuzzing {

namespace {

enum Class { blank, sign, digit, point, mark, other, kClasses };
enum State { lead, afterSign, whole, bare, fraction, afterMark, exponentSign, exponent, kStates };
// A final state ends the number before the character; a failing one converts nothing.
constexpr int kEnds = -1;
constexpr int kFails = -2;

Class classOf(char c) {
    if (c == ' ' || (c >= '\t' && c <= '\r')) return blank;
    if (c == '+' || c == '-') return sign;
    if (c >= '0' && c <= '9') return digit;
    if (c == '.') return point;
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') return mark;
    return other;
}

// kNext[state][class]. bare: a point with no digit yet.
constexpr int kNext[kStates][kClasses] = {
    //                 blank   sign          digit     point     mark       other
    /* lead */         {lead,   afterSign,    whole,    bare,     kFails,    kFails},
    /* afterSign */    {kFails, kFails,       whole,    bare,     kFails,    kFails},
    /* whole */        {kEnds,  kEnds,        whole,    fraction, afterMark, kEnds},
    /* bare */         {kFails, kFails,       fraction, kFails,   kFails,    kFails},
    /* fraction */     {kEnds,  kEnds,        fraction, kEnds,    afterMark, kEnds},
    /* afterMark */    {kFails, exponentSign, exponent, kFails,   kFails,    kFails},
    /* exponentSign */ {kFails, kFails,       exponent, kFails,   kFails,    kFails},
    /* exponent */     {kEnds,  kEnds,        exponent, kEnds,    kEnds,     kEnds},
};

} // namespace

bool expectedReal(const char* text, double* value) {
    int state = lead;
    const char* start = text;
    const char* p = text;
    for (;; ++p) {
        // The text's end is a character of its own class: it ends a number, else fails.
        const int next = *p == '\0' ? ((state == whole || state == fraction || state == exponent) ? kEnds : kFails)
                                    : kNext[state][classOf(*p)];
        if (next == kFails) return false;
        if (next == kEnds) break;
        if (state == lead && next != lead) start = p;
        state = next;
    }
    // strtod knows the exponent mark e alone; what else it would read
    // (hexadecimal, infinity, nan) the extent cannot hold, so it reads all.
    std::string number(start, p);
    for (char& c : number) {
        if (c == 'd' || c == 'D') c = 'e';
    }
    char* end = nullptr;
    *value = std::strtod(number.c_str(), &end);
    require(end == number.c_str() + number.size());
    return true;
}

} // namespace fuzzing
