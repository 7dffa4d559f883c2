// The host's allocation functions: msvcrt.dll's heap, which it shares with
// the module. A host of this kind has no use for failure here; it ends the
// run with a message rather than go on half-made.
#include <cstdlib>
#include <new>

#include "support/HostRuntime.h"

namespace {

void* allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        printf("the test host ran out of memory\n");
        fflush(nullptr);
        std::abort();
    }
    return p;
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
