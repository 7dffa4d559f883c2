// Counts the allocations made through operator new while an AllocationCount
// lives (the whole executable's allocation functions are replaced).
#pragma once

namespace perf_tests {

class AllocationCount {
public:
    AllocationCount() noexcept;
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    long sinceStart() const noexcept;
};

} // namespace perf_tests
