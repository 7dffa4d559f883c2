// The module's allocation functions: msvcrt.dll's heap, shared with a host
// that uses msvcrt.dll, so that either side may free what the other made.
// Failure raises the class library's memory exception.
#include <cstdlib>
#include <new>

#include "platform/ClassLibraryExceptions.h"
#include "platform/win32/CRuntime.h"

namespace {

// A request for no bytes still gets a block of its own.
void* allocateOrNull(std::size_t size) noexcept { return std::malloc(size == 0 ? 1 : size); }

// The returned address may lie inside a larger heap block, so it must go back through
// _aligned_free; std::free would not recognise it.
void* allocateAlignedOrNull(std::size_t size, std::align_val_t alignment) noexcept {
    return ::_aligned_malloc(size == 0 ? 1 : size, static_cast<std::size_t>(alignment));
}

// Failure throws a pointer to the class library's exception, not std::bad_alloc, so a handler for
// std::bad_alloc does not catch it.
void* allocate(std::size_t size) {
    void* p = allocateOrNull(size);
    if (p == nullptr) AfxThrowMemoryException();
    return p;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    void* p = allocateAlignedOrNull(size, alignment);
    if (p == nullptr) AfxThrowMemoryException();
    return p;
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms skip allocate and hand null to the caller; a new (std::nothrow) expression
// then runs no constructor and yields null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAlignedOrNull(size, alignment);
}

// Blocks of the unaligned forms above come from std::malloc and end here; a null block is ignored.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
// The heap knows the size of its blocks, so the size given here is not needed.
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
// Called by the language when a constructor throws after a nothrow allocation.
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
// The compiler picks the align_val_t forms for over-aligned types in both new and delete, which
// keeps _aligned_malloc paired with _aligned_free.
void operator delete(void* block, std::align_val_t) noexcept { ::_aligned_free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { ::_aligned_free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { ::_aligned_free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { ::_aligned_free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { ::_aligned_free(block); }
