// The boundary helpers: which of the class library's failures become the
// failure result and which pass on to the caller.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "platform/ClassLibraryExceptions.h"

namespace {

// failure means that the helper returned the caller's failure value, passesOn that the exception
// left the helper.
enum class Outcome { result, failure, passesOn };

struct Case {
    const char* name;
    std::function<int()> operation;
    // What absorbMemoryFailure must do with the operation; the field after it holds the answer for
    // absorbFileOrMemoryFailure. The two differ for a CFileException alone.
    Outcome memoryOnly;
    Outcome fileOrMemory;
};

const Case kCases[] = {
    {"returns", [] { return 7; }, Outcome::result, Outcome::result},
    {"memory exception", []() -> int { throw CMemoryException(); }, Outcome::failure, Outcome::failure},
    // The language's own out-of-memory exception is not the class library's.
    {"bad_alloc", []() -> int { throw std::bad_alloc(); }, Outcome::passesOn, Outcome::passesOn},
    {"file exception", []() -> int { throw CFileException(CFileException::endOfFile); }, Outcome::passesOn,
     Outcome::failure},
    {"other class library exception", []() -> int { throw CException(); }, Outcome::passesOn, Outcome::passesOn},
    {"runtime_error", []() -> int { throw std::runtime_error("host"); }, Outcome::passesOn, Outcome::passesOn},
};

// Recognises absorption by the value -1, which both helpers are given as their failure result. An
// operation that itself returned -1 would be counted as a failure, so a new returning case needs
// another value, such as the 7 used here.
template <typename Helper>
Outcome outcomeOf(Helper helper, const std::function<int()>& operation) {
    try {
        return helper(operation) == -1 ? Outcome::failure : Outcome::result;
    } catch (...) {
        return Outcome::passesOn;
    }
}

TEST(AbsorbFailures, EachHelperAbsorbsItsFailuresAndPassesTheRestOn) {
    for (const Case& c : kCases) {
        EXPECT_EQ(outcomeOf([](const auto& op) { return platform::absorbMemoryFailure(-1, op); }, c.operation),
                  c.memoryOnly)
            << c.name;
        EXPECT_EQ(outcomeOf([](const auto& op) { return platform::absorbFileOrMemoryFailure(-1, op); }, c.operation),
                  c.fileOrMemory)
            << c.name;
    }
}

TEST(AbsorbFailures, TheOperationsResultComesBackUnchanged) {
    EXPECT_EQ(platform::absorbFileOrMemoryFailure(-1, [] { return 7; }), 7);
    int calls = 0;
    // A second run of the operation would leave calls at 2, so the two checks together pin it to
    // one run.
    EXPECT_EQ(platform::absorbMemoryFailure(-1, [&] { return ++calls; }), 1);
    EXPECT_EQ(calls, 1);
}

} // namespace
