// Read-only view of a whole open file: the kernel's file mapping and its view,
// released together (view first, then the mapping) when the object goes.
#pragma once

#include <cstddef>

#include "platform/CFile.h"

namespace platform {

class ReadOnlyView {
public:
    ReadOnlyView() noexcept = default;
    ReadOnlyView(const ReadOnlyView&) = delete;
    ReadOnlyView& operator=(const ReadOnlyView&) = delete;
    ~ReadOnlyView();

    // Maps the first length bytes of file. False when the mapping or the
    // view cannot be made; an empty file cannot be mapped.
    bool map(const CFile& file, std::size_t length) noexcept;
    const char* data() const noexcept { return static_cast<const char*>(viewStart); }
    void release() noexcept;

private:
    void* viewStart = nullptr;
    std::size_t viewLength = 0;
    void* mappingHandle = nullptr;  // Win32 mapping handle; unused on POSIX
};

} // namespace platform
