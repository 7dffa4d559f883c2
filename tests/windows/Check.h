// A small check harness for the Windows test program: named cases, checks
// that report file, line and the row being run, and a non-zero exit when
// anything failed. (GoogleTest is not built for this toolchain.)
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace wintest {

using CaseFn = void (*)();

struct Case {
    const char* name;
    CaseFn run;
};

std::vector<Case>& registry();
void fail(const char* file, int line, const std::string& what);
int failures();

struct Registrar {
    Registrar(const char* name, CaseFn run) { registry().push_back({name, run}); }
};

// Names the table row being checked, for the failure messages.
class Row {
public:
    explicit Row(std::string label);
    ~Row();
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
};

template <typename A, typename B>
bool checkEqual(const A& actual, const B& expected, const char* text, const char* file, int line) {
    if (actual == expected) return true;
    std::ostringstream out;
    out << text << ": got " << actual << ", expected " << expected;
    fail(file, line, out.str());
    return false;
}

} // namespace wintest

#define WT_CONCAT2(a, b) a##b
#define WT_CONCAT(a, b) WT_CONCAT2(a, b)

#define TEST_CASE(name)                                                  \
    static void name();                                                  \
    static const ::wintest::Registrar WT_CONCAT(name, _registrar)(#name, name); \
    static void name()

#define CHECK(cond) ((cond) ? true : (::wintest::fail(__FILE__, __LINE__, #cond), false))
#define CHECK_EQ(actual, expected) ::wintest::checkEqual((actual), (expected), #actual " == " #expected, __FILE__, __LINE__)
// Stops the case when a precondition for the rest of it fails.
#define REQUIRE(cond)         \
    do {                      \
        if (!CHECK(cond)) return; \
    } while (false)
