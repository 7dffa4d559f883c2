#include "platform/FileRead.h"

#include <cstring>

#include "platform/win32/Win32Api.h"

namespace platform {

namespace {

// The file's read-only mapping and its view, released together (view first).
class ReadOnlyView {
public:
    ReadOnlyView() noexcept = default;
    ReadOnlyView(const ReadOnlyView&) = delete;
    ReadOnlyView& operator=(const ReadOnlyView&) = delete;
    ~ReadOnlyView() {
        if (viewStart != nullptr) ::UnmapViewOfFile(viewStart);
        if (mappingHandle != nullptr) ::CloseHandle(mappingHandle);
    }

    bool map(const CFile& file, std::size_t length) noexcept {
        mappingHandle = ::CreateFileMappingA(file.m_hFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mappingHandle == nullptr) return false;
        viewStart = ::MapViewOfFile(mappingHandle, FILE_MAP_READ, 0, 0, length);
        return viewStart != nullptr;
    }
    const void* data() const noexcept { return viewStart; }

private:
    HANDLE mappingHandle = nullptr;
    void* viewStart = nullptr;
};

} // namespace

bool readFileStart(const CFile& file, char* buffer, std::size_t length) noexcept {
    // The kernel refuses to map an empty file; say so before asking it.
    if (!file.IsOpen() || length == 0) return false;
    ReadOnlyView view;
    if (!view.map(file, length)) return false;
    std::memcpy(buffer, view.data(), length);
    return true;
}

} // namespace platform
