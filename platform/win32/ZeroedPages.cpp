/*
 * Takes zero-filled pages directly from the kernel; null means no bytes were asked for or none
 * could be had.
 */
#include "platform/ZeroedPages.h"

#include "platform/win32/Win32Api.h"

namespace platform {

void* allocateZeroedPages(std::size_t bytes) noexcept {
    if (bytes == 0) return nullptr;
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releaseZeroedPages(void* pages, std::size_t /*bytes*/) noexcept {
    // MEM_RELEASE requires size 0 and frees the whole reservation.
    if (pages != nullptr) ::VirtualFree(pages, 0, MEM_RELEASE);
}

} // namespace platform
