// Replaces the global allocation functions for this executable only, counting
// every allocation made while counting is on.
#include "CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Routes the replaced operator new forms through two helpers, allocate for default alignment and
// allocateAligned for a requested one, and both add to a process-wide tally while a flag is up. An
// AllocationCount zeroes the tally and raises the flag when built, sinceStart reads the tally, and
// the destructor lowers the flag. Flag and tally are shared by all threads and all AllocationCount
// objects, so only one object should live at a time: a second one would reset the first one's
// count.
std::atomic<bool> counting{false};
std::atomic<long> counted{0};

void* allocate(std::size_t size) {
    // Counted before malloc runs, so a request that fails counts too. Relaxed order is enough
    // because the tally guards no other data.
    if (counting.load(std::memory_order_relaxed)) counted.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing operator new would take for exhausted memory,
    // so an empty request asks for one byte.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::size_t alignment) {
    if (counting.load(std::memory_order_relaxed)) counted.fetch_add(1, std::memory_order_relaxed);
    // Rounds the size up to a multiple of the alignment, as C11 aligned_alloc asks: 20 bytes at
    // alignment 16 give 35 / 16 * 16 = 32. A size of 0 stays 0 and is replaced by one whole
    // alignment unit below.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

} // namespace

namespace perf_tests {

AllocationCount::AllocationCount() noexcept {
    // Zeroed before the flag goes up, so that no allocation counted by another thread is wiped
    // out.
    counted.store(0);
    counting.store(true);
}

AllocationCount::~AllocationCount() { counting.store(false); }

long AllocationCount::sinceStart() const noexcept { return counted.load(); }

} // namespace perf_tests

// Exported from the program (built with hidden visibility), so that the
// shared C++ library and sanitizer runtime take and return memory here too.
#define COUNTING_REPLACEMENT __attribute__((visibility("default")))

COUNTING_REPLACEMENT void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
COUNTING_REPLACEMENT void* operator new[](std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
COUNTING_REPLACEMENT void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
COUNTING_REPLACEMENT void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
COUNTING_REPLACEMENT void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = allocateAligned(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
COUNTING_REPLACEMENT void* operator new[](std::size_t size, std::align_val_t a) {
    if (void* p = allocateAligned(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
COUNTING_REPLACEMENT void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(size, static_cast<std::size_t>(a));
}
COUNTING_REPLACEMENT void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(size, static_cast<std::size_t>(a));
}
// Memory from malloc and from aligned_alloc both goes back through free, so the delete forms can
// ignore size and alignment.
COUNTING_REPLACEMENT void operator delete(void* p) noexcept { std::free(p); }
COUNTING_REPLACEMENT void operator delete[](void* p) noexcept { std::free(p); }
COUNTING_REPLACEMENT void operator delete(void* p, std::size_t) noexcept { std::free(p); }
COUNTING_REPLACEMENT void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
COUNTING_REPLACEMENT void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
COUNTING_REPLACEMENT void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
COUNTING_REPLACEMENT void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
COUNTING_REPLACEMENT void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
COUNTING_REPLACEMENT void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
COUNTING_REPLACEMENT void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
