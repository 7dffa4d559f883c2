/*
 * Replaces the program's global operator new and operator delete, so that allocations made through
 * them are counted and one chosen allocation can be made to fail. The throwing forms go through
 * allocateOrThrow and the nothrow forms straight to allocate; both thus pass shouldFail before any
 * memory is requested. The delete forms all end in release, which lowers the live count. The
 * counters are atomics shared by all threads, so an allocation on any thread can use up the
 * countdown set by failAt.
 */
#include "FailingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so allocations made by other files' static initialisers are already
// counted correctly.
std::atomic<long> live{0};
std::atomic<long> countdown{0};  // > 0 while armed
// Stops rising once the fault has struck and survives disarm, so it can still be read afterwards;
// only failAt resets it.
std::atomic<long> sinceArmed{0};
std::atomic<bool> struck{false};

// After failAt(3) the countdown goes 3, 2, 1, 0 and the third call returns true. A fourth call
// finds 0 and returns false uncounted, so one arming gives one failure.
bool shouldFail() noexcept {
    if (countdown.load() <= 0) return false;
    ++sinceArmed;
    if (--countdown == 0) {
        struck = true;
        return true;
    }
    return false;
}

void* allocate(std::size_t size, std::size_t alignment) noexcept {
    if (shouldFail()) return nullptr;
    // malloc(0) may return null, which the callers would take for exhausted memory.
    if (size == 0) size = 1;
    void* p = nullptr;
    // posix_memalign serves only stricter alignments than malloc guarantees. Its memory also goes
    // back through free, so release need not know which branch supplied it.
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else if (::posix_memalign(&p, alignment, size) != 0) {
        p = nullptr;
    }
    if (p != nullptr) ++live;
    return p;
}

void release(void* p) noexcept {
    // Deleting null is legal and was never counted, so it must not lower live.
    if (p == nullptr) return;
    --live;
    std::free(p);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment) {
    void* p = allocate(size, alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

} // namespace

namespace robustness {

void FailingAllocator::failAt(long nth) noexcept {
    struck = false;
    sinceArmed = 0;
    // Set last, so that counting starts only after the earlier results are cleared.
    countdown = nth;
}

bool FailingAllocator::disarm() noexcept {
    countdown = 0;
    // Reads and clears in one step: a second disarm without a new strike reports false.
    return struck.exchange(false);
}

long FailingAllocator::liveAllocations() noexcept { return live.load(); }
long FailingAllocator::allocationsSinceArmed() noexcept { return sinceArmed.load(); }

} // namespace robustness

// Every replaceable form, so that nothing bypasses the count. Exported from
// the program (it is built with hidden visibility), so that the C++ library
// and a sanitizer runtime, both shared, take and return memory here too.
#define GEOSPOT_REPLACEMENT __attribute__((visibility("default")))
GEOSPOT_REPLACEMENT void* operator new(std::size_t size) { return allocateOrThrow(size, kPlain); }
GEOSPOT_REPLACEMENT void* operator new[](std::size_t size) { return allocateOrThrow(size, kPlain); }
GEOSPOT_REPLACEMENT void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kPlain); }
GEOSPOT_REPLACEMENT void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kPlain); }
GEOSPOT_REPLACEMENT void* operator new(std::size_t size, std::align_val_t a) { return allocateOrThrow(size, static_cast<std::size_t>(a)); }
GEOSPOT_REPLACEMENT void* operator new[](std::size_t size, std::align_val_t a) { return allocateOrThrow(size, static_cast<std::size_t>(a)); }
GEOSPOT_REPLACEMENT void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(a));
}
GEOSPOT_REPLACEMENT void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(a));
}

GEOSPOT_REPLACEMENT void operator delete(void* p) noexcept { release(p); }
GEOSPOT_REPLACEMENT void operator delete[](void* p) noexcept { release(p); }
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
