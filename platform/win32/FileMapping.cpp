/*
 * Maps the start of an open file into memory for reading and owns both the mapping and its view.
 * map drops any earlier view, and release, also run by the destructor, unmaps the view before
 * closing the mapping.
 */
#include "platform/FileMapping.h"

#include "platform/win32/Win32Api.h"

namespace platform {

ReadOnlyView::~ReadOnlyView() { release(); }

bool ReadOnlyView::map(const CFile& file, std::size_t length) noexcept {
    release();
    // The kernel refuses to map an empty file; say so before asking it.
    if (!file.IsOpen() || length == 0) return false;
    // A maximum size of 0, 0 means the file's whole current size; length limits just the view.
    HANDLE mapping = ::CreateFileMappingA(file.m_hFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) return false;
    void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, length);
    if (view == nullptr) {
        ::CloseHandle(mapping);
        return false;
    }
    // Stored after both calls succeed, so a failed map leaves the object empty.
    mappingHandle = mapping;
    viewStart = view;
    viewLength = length;
    return true;
}

void ReadOnlyView::release() noexcept {
    if (viewStart != nullptr) {
        ::UnmapViewOfFile(viewStart);
        viewStart = nullptr;
        viewLength = 0;
    }
    if (mappingHandle != nullptr) {
        ::CloseHandle(mappingHandle);
        mappingHandle = nullptr;
    }
}

} // namespace platform
