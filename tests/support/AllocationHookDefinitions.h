// The replacement operator new and delete behind AllocationHook.h. Include in
// exactly one source of a test program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

#include "AllocationHook.h"

namespace testing_support {
namespace allocation_hook {

inline std::atomic<long long> live{0};
inline std::atomic<long long> countdown{0};  // 0: disarmed
inline std::atomic<bool> failed{false};

} // namespace allocation_hook

long long liveAllocations() noexcept { return allocation_hook::live.load(); }

FailingAllocation::FailingAllocation(long long nth) noexcept {
    allocation_hook::failed = false;
    allocation_hook::countdown = nth;
}

FailingAllocation::~FailingAllocation() { allocation_hook::countdown = 0; }

bool FailingAllocation::fired() const noexcept { return allocation_hook::failed.load(); }

} // namespace testing_support

// Every ordinary form is replaced, so that no allocator of a sanitizer or of
// the C++ library pairs with another's release. Kept out of line, so that
// callers see a plain call and not malloc paired with delete. Exported from
// the program (built with hidden visibility), so that the shared C++ library
// and sanitizer runtime use them as well.
[[gnu::noinline, gnu::visibility("default")]] void* operator new(std::size_t size) {
    using namespace testing_support::allocation_hook;
    if (countdown.load() > 0 && --countdown == 0) {
        failed = true;
        throw std::bad_alloc();
    }
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    ++live;
    return p;
}

[[gnu::noinline, gnu::visibility("default")]] void* operator new[](std::size_t size) { return operator new(size); }

[[gnu::noinline, gnu::visibility("default")]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

[[gnu::noinline, gnu::visibility("default")]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}

[[gnu::noinline, gnu::visibility("default")]] void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    --testing_support::allocation_hook::live;
    std::free(p);
}

[[gnu::noinline, gnu::visibility("default")]] void operator delete[](void* p) noexcept { operator delete(p); }
[[gnu::noinline, gnu::visibility("default")]] void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
[[gnu::noinline, gnu::visibility("default")]] void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
[[gnu::noinline, gnu::visibility("default")]] void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
[[gnu::noinline, gnu::visibility("default")]] void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }
