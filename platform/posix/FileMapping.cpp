#include "platform/FileMapping.h"

#include <sys/mman.h>

namespace platform {

ReadOnlyView::~ReadOnlyView() { release(); }

// The kernel's read-only mapping of the file, as the module reads its header
// and palette texts on every platform; the caller makes the one copy it keeps.
bool ReadOnlyView::map(const CFile& file, std::size_t length) noexcept {
    release();
    if (!file.IsOpen() || length == 0) return false;
    void* view = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, file.m_hFile, 0);
    if (view == MAP_FAILED) return false;
    viewStart = view;
    viewLength = length;
    return true;
}

void ReadOnlyView::release() noexcept {
    if (viewStart != nullptr) {
        ::munmap(viewStart, viewLength);
        viewStart = nullptr;
        viewLength = 0;
    }
    mappingHandle = nullptr;
}

} // namespace platform
