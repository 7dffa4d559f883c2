// A small check harness for the Windows test hosts: named cases, checks
// that report file, line and the row being run, and a non-zero exit when
// anything failed.
#pragma once

#include "support/Text.h"

namespace wintest {

using CaseFn = void (*)();

struct Case {
    const char* name;
    CaseFn run;
};

List<Case>& registry();
void fail(const char* file, int line, const Text& what);
int failures();

struct Registrar {
    Registrar(const char* name, CaseFn run) { registry().push_back(Case{name, run}); }
};

// Names the table row being checked, for the failure messages.
class Row {
public:
    explicit Row(Text label);
    ~Row();
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
};

// How a checked value reads in a failure message.
Text describe(long long v);
Text describe(unsigned long long v);
Text describe(double v);
Text describe(const Text& v);
inline Text describe(const char* v) { return Text(v != nullptr ? v : "(null)"); }
inline Text describe(int v) { return describe(static_cast<long long>(v)); }
inline Text describe(long v) { return describe(static_cast<long long>(v)); }
inline Text describe(unsigned v) { return describe(static_cast<unsigned long long>(v)); }
inline Text describe(unsigned long v) { return describe(static_cast<unsigned long long>(v)); }
inline Text describe(bool v) { return Text(v ? "true" : "false"); }
inline Text describe(char v) { return describe(static_cast<long long>(v)); }
inline Text describe(float v) { return describe(static_cast<double>(v)); }

template <typename A, typename B>
bool checkEqual(const A& actual, const B& expected, const char* text, const char* file, int line) {
    if (actual == expected) return true;
    fail(file, line, Text(text) + ": got " + describe(actual) + ", expected " + describe(expected));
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
