/*
 * Keeps the registered cases, a stack of active row labels and the failure count; fail() prints
 * its message with those labels, outermost first.
 */
#include "Check.h"

#include <cstdio>

namespace wintest {

namespace {
std::vector<std::string>& rows() {
    static std::vector<std::string> labels;
    return labels;
}
int& failureCount() {
    static int count = 0;
    return count;
}
} // namespace

// Built on first call, so registrars in other source files can add cases before main in whatever
// order they run.
std::vector<Case>& registry() {
    static std::vector<Case> cases;
    return cases;
}

Row::Row(std::string label) { rows().push_back(std::move(label)); }
Row::~Row() { rows().pop_back(); }

void fail(const char* file, int line, const std::string& what) {
    ++failureCount();
    std::string where;
    for (const auto& label : rows()) where += " [" + label + "]";
    std::printf("    FAILED %s:%d:%s %s\n", file, line, where.c_str(), what.c_str());
    std::fflush(stdout);
}

int failures() { return failureCount(); }

} // namespace wintest
