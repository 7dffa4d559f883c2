// File opened by path for reading, the class-library file type the module
// uses for its header and palette files. Closed on destruction.
#pragma once

#include <cstdint>

#include "host/Exceptions.h"
#include "platform/NativeHandle.h"

namespace platform {

class CFile {
public:
    enum OpenFlags : unsigned { modeRead = 0x0000 };

    CFile() noexcept = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile();

    // Opens an existing regular file read-only; never creates one, never
    // blocks on a FIFO or device. False when it cannot be opened; error, if
    // given, receives the cause.
    bool Open(const char* path, unsigned flags, CFileException* error = nullptr) noexcept;
    // Length in bytes; raises CFileException when it cannot be taken.
    std::uint64_t GetLength() const;
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_hFile != kInvalidNativeHandle; }

    NativeHandle m_hFile = kInvalidNativeHandle;
};

} // namespace platform

using platform::CFile;
