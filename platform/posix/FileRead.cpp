/*
 * Fills the buffer with pread at explicit offsets, so the descriptor's own position is neither
 * used nor moved.
 */
#include "platform/FileRead.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

bool readFileStart(const CFile& file, char* buffer, std::size_t length) noexcept {
    if (!file.IsOpen() || length == 0) return false;
    std::size_t done = 0;
    while (done < length) {
        // One call may return less than asked: with 100 wanted and 60 read, the next asks for 40
        // at offset 60.
        const ssize_t n = ::pread(file.m_hFile, buffer + done, length - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // an error, or the file now ends sooner
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace platform
