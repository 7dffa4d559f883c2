/*
 * Holds what the check macros share: the registered cases, the stack of row labels and the failure
 * count. A failure is counted and printed with the labels then in force, and the run goes on.
 */
#include "support/Check.h"

#include "support/HostRuntime.h"

namespace wintest {

namespace {
List<Text>& rows() {
    static List<Text> labels;
    return labels;
}
int failureCount = 0;
} // namespace

List<Case>& registry() {
    // Built on first use, since registrars in other source files call this during static
    // initialisation.
    static List<Case> cases;
    return cases;
}

Row::Row(Text label) { rows().push_back(static_cast<Text&&>(label)); }
Row::~Row() { rows().pop_back(); }

void fail(const char* file, int line, const Text& what) {
    ++failureCount;
    Text where;
    for (const Text& label : rows()) where += " [" + label + "]";
    printf("    FAILED %s:%d:%s %s\n", file, line, where.c_str(), what.c_str());
    fflush(nullptr);
}

int failures() { return failureCount; }

Text describe(long long v) { return Text::number(v); }

Text describe(unsigned long long v) {
    char out[32];
    sprintf(out, "%I64u", v);
    return Text(out);
}

Text describe(double v) {
    char out[64];
    // 17 significant digits keep different doubles distinguishable.
    sprintf(out, "%.17g", v);
    return Text(out);
}

Text describe(const Text& v) { return "\"" + v + "\""; }

} // namespace wintest
