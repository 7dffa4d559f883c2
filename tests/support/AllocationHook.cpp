// The replacement allocation functions behind AllocationHook.h.
#include "AllocationHook.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// These four are constant-initialised, so they are ready even for allocations made while other
// globals are being constructed. They are atomic because any thread may allocate.
std::atomic<long long> live{0};
std::atomic<long long> made{0};
std::atomic<long long> countdown{0};  // > 0 while armed
std::atomic<bool> struck{false};

// Decides whether this allocation is the chosen one. Armed with 3, the countdown goes to 2, then
// 1, then 0, and the third call fails; later calls find it at 0 and pass.
bool shouldFail() noexcept {
    if (countdown.load() <= 0) return false;
    // Tests the result of the decrement itself: if two threads both saw 1 above, only one reaches
    // 0 and the other passes with -1, which also counts as disarmed.
    if (--countdown == 0) {
        struck = true;
        return true;
    }
    return false;
}

// The common path of every operator new below. Null means failure, whether injected or real; the
// nothrow forms return it as it is.
void* allocate(std::size_t size, std::size_t alignment) noexcept {
    if (shouldFail()) return nullptr;
    // operator new must give a non-null pointer even for size 0, while malloc(0) may return null
    // and would look like a failure here.
    if (size == 0) size = 1;
    void* p = nullptr;
    // malloc guarantees alignment only up to max_align_t; stricter requests need posix_memalign.
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else if (::posix_memalign(&p, alignment, size) != 0) {
        // posix_memalign need not leave p null when it fails.
        p = nullptr;
    }
    // Failed requests are not counted, so live matches the blocks still to be released.
    if (p != nullptr) {
        ++live;
        ++made;
    }
    return p;
}

void* allocateOrThrow(std::size_t size, std::size_t alignment) {
    void* p = allocate(size, alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void release(void* p) noexcept {
    // Deleting null is legal and was never counted, so it must not lower live.
    if (p == nullptr) return;
    --live;
    // free accepts blocks from both malloc and posix_memalign, so aligned and plain deletes can
    // share this function.
    std::free(p);
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

} // namespace

namespace testing_support {

long long liveAllocations() noexcept { return live.load(); }
long long allocationsMade() noexcept { return made.load(); }

void failAllocationAt(long long nth) noexcept {
    // Cleared before arming; the other order could erase a strike by another thread in between.
    struck = false;
    countdown = nth;
}

bool disarmAllocationFault() noexcept {
    // Disarmed first, then struck is read and cleared in one step, so a second call reports false.
    countdown = 0;
    return struck.exchange(false);
}

// The object holds no state: the fault is global, so a second one alive at the same time re-arms
// the first one's countdown.
FailingAllocation::FailingAllocation(long long nth) noexcept { failAllocationAt(nth); }
FailingAllocation::~FailingAllocation() { countdown = 0; }
bool FailingAllocation::fired() const noexcept { return struck.load(); }

} // namespace testing_support

// Every replaceable form, so that nothing bypasses the count and no allocator
// of a sanitizer or of the C++ library pairs with another's release. Kept out
// of line and exported from the program (built with hidden visibility), so
// that the shared C++ library and sanitizer runtime use them as well.
#define GEOSPOT_REPLACEMENT [[gnu::noinline, gnu::visibility("default")]]
// The throwing forms go through allocateOrThrow, the nothrow forms straight to allocate.
GEOSPOT_REPLACEMENT void* operator new(std::size_t size) { return allocateOrThrow(size, kPlain); }
GEOSPOT_REPLACEMENT void* operator new[](std::size_t size) { return allocateOrThrow(size, kPlain); }
GEOSPOT_REPLACEMENT void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kPlain); }
GEOSPOT_REPLACEMENT void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kPlain); }
GEOSPOT_REPLACEMENT void* operator new(std::size_t size, std::align_val_t a) {
    return allocateOrThrow(size, static_cast<std::size_t>(a));
}
GEOSPOT_REPLACEMENT void* operator new[](std::size_t size, std::align_val_t a) {
    return allocateOrThrow(size, static_cast<std::size_t>(a));
}
GEOSPOT_REPLACEMENT void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(a));
}
GEOSPOT_REPLACEMENT void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(a));
}

GEOSPOT_REPLACEMENT void operator delete(void* p) noexcept { release(p); }
GEOSPOT_REPLACEMENT void operator delete[](void* p) noexcept { release(p); }
// The size and alignment arguments are ignored, since free needs neither.
GEOSPOT_REPLACEMENT void operator delete(void* p, std::size_t) noexcept { release(p); }
GEOSPOT_REPLACEMENT void operator delete[](void* p, std::size_t) noexcept { release(p); }
GEOSPOT_REPLACEMENT void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
GEOSPOT_REPLACEMENT void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
GEOSPOT_REPLACEMENT void operator delete(void* p, std::align_val_t) noexcept { release(p); }
GEOSPOT_REPLACEMENT void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
GEOSPOT_REPLACEMENT void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
GEOSPOT_REPLACEMENT void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
GEOSPOT_REPLACEMENT void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
GEOSPOT_REPLACEMENT void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
