#include "platform/FileMapping.h"

#include <windows.h>

namespace platform {

ReadOnlyView::~ReadOnlyView() { release(); }

bool ReadOnlyView::map(const CFile& file, std::size_t length) noexcept {
    release();
    // The kernel refuses to map an empty file; say so before asking it.
    if (!file.IsOpen() || length == 0) return false;
    HANDLE mapping = ::CreateFileMappingA(file.m_hFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) return false;
    void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, length);
    if (view == nullptr) {
        ::CloseHandle(mapping);
        return false;
    }
    m_mapping = mapping;
    m_view = view;
    m_length = length;
    return true;
}

void ReadOnlyView::release() noexcept {
    if (m_view != nullptr) {
        ::UnmapViewOfFile(m_view);
        m_view = nullptr;
        m_length = 0;
    }
    if (m_mapping != nullptr) {
        ::CloseHandle(m_mapping);
        m_mapping = nullptr;
    }
}

} // namespace platform
