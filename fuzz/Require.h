// What a fuzzer holds to be true of every input: a breach aborts, so that
// libFuzzer keeps the input and the replay fails on it.
#pragma once

#include <cstdlib>

namespace fuzzing {

inline void require(bool condition) {
    if (!condition) std::abort();
}

} // namespace fuzzing
