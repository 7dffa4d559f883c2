// Watches the program's global allocation functions: counts what is taken and
// given back, and makes one chosen allocation fail (the throwing forms raise
// std::bad_alloc, the nothrow forms return null). It reaches into a loaded
// module as well, since the module's allocations bind to the program's
// operator new. A test program gets the replacement by linking the
// geospot_allocation_hook library.
#pragma once

namespace testing_support {

// Allocations made and not yet given back, over the whole program.
long long liveAllocations() noexcept;
// Allocations made so far, over the whole program.
long long allocationsMade() noexcept;

// Arms the fault for the nth allocation from now (1-based).
void failAllocationAt(long long nth) noexcept;
// Disarms the fault; tells whether it struck.
bool disarmAllocationFault() noexcept;

// While alive, the nth allocation from now fails; the others succeed.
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
