/*
 * Gives each buffer its own anonymous private mapping, unmapped again on release.
 */
#include "platform/ZeroedPages.h"

#include <sys/mman.h>

namespace platform {

void* allocateZeroedPages(std::size_t bytes) noexcept {
    if (bytes == 0) return nullptr;
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which a caller's null check would miss.
    return pages == MAP_FAILED ? nullptr : pages;
}

void releaseZeroedPages(void* pages, std::size_t bytes) noexcept {
    if (pages != nullptr) ::munmap(pages, bytes);
}

} // namespace platform
