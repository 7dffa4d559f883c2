// Watches the program's global operator new: counts what is taken and given
// back, and makes one chosen allocation fail with std::bad_alloc. It reaches
// into the loaded module as well, since the module's allocations bind to the
// program's operator new. The operators themselves are defined once per test
// program, by including AllocationHookDefinitions.h in one of its sources.
#pragma once

namespace testing_support {

// Allocations made and not yet given back, over the whole program.
long long liveAllocations() noexcept;

// While alive, the nth allocation from now (1-based) throws std::bad_alloc;
// the others succeed.
class FailingAllocation {
public:
    explicit FailingAllocation(long long nth) noexcept;
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // Whether the chosen allocation was reached (and failed).
    bool fired() const noexcept;
};

} // namespace testing_support
