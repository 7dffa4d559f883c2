// File opened by path for reading, the class-library file type the module
// uses for its header and palette files. Closed on destruction.
#pragma once

#include <cstdint>

#include "platform/ClassLibraryExceptions.h"
#include "platform/NativeHandle.h"

namespace platform {

class CFile {
public:
    CFile() noexcept = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile();

    // Opens an existing regular file read-only, in the class library's plain
    // read mode (the only mode the module uses); never creates one, never
    // blocks on a FIFO or device. False when it cannot be opened; error, if
    // given, receives the cause.
    bool Open(const char* path, CFileException* error = nullptr) noexcept;
    // Length in bytes; raises CFileException when it cannot be taken.
    std::uint64_t GetLength() const;
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_hFile != kInvalidNativeHandle; }

    NativeHandle m_hFile = kInvalidNativeHandle;
};

} // namespace platform

using platform::CFile;
