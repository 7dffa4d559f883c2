// A test-only replacement of the global allocation functions: counts live
// allocations, and, while armed, makes the nth allocation fail (the throwing
// forms raise std::bad_alloc, the nothrow forms return null).
#pragma once

#include <cstddef>

namespace robustness {

struct FailingAllocator {
    // Arms the fault for the nth allocation from now (1-based).
    static void failAt(long nth) noexcept;
    // Disarms; reports whether the armed fault struck.
    static bool disarm() noexcept;
    static long liveAllocations() noexcept;
    static long allocationsSinceArmed() noexcept;
};

} // namespace robustness
