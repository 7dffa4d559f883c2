// A byte vector whose growth leaves the new bytes uninitialised: for the
// buffers of rows and compressed output that are always written before they
// are read, so that growing them costs no pass of zeros over the memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace geospot_tool {

// Large buffers start on a page: rows copied into them from the host file's
// page-aligned cache then stand a whole number of pages from their source,
// never 1 to 63 bytes past one, where this processor's fast string copy runs
// many times slower (malloc's large blocks start 16 bytes past a page).
inline constexpr std::size_t kPageAlignedFromBytes = 64 * 1024;
inline constexpr std::size_t kBufferPageBytes = 4096;

template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    using value_type = T;
    T* allocate(std::size_t n) {
        return static_cast<T*>(::operator new(n * sizeof(T), alignmentOf(n)));
    }
    void deallocate(T* p, std::size_t n) noexcept { ::operator delete(p, alignmentOf(n)); }
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

private:
    // The same for a block's allocation and its release.
    static std::align_val_t alignmentOf(std::size_t n) {
        return std::align_val_t(n * sizeof(T) >= kPageAlignedFromBytes ? kBufferPageBytes : alignof(std::max_align_t));
    }
};

using ByteBuffer = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

} // namespace geospot_tool
