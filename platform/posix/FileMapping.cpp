#include "platform/FileMapping.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace platform {

ReadOnlyView::~ReadOnlyView() { release(); }

// The texts viewed here are small and read once. Setting up and tearing down
// a kernel mapping (and taking its page faults) costs several times what
// reading the bytes does, so the view is a private copy read with pread.
bool ReadOnlyView::map(const CFile& file, std::size_t length) noexcept {
    release();
    if (!file.IsOpen() || length == 0) return false;
    auto* bytes = static_cast<char*>(std::malloc(length));
    if (bytes == nullptr) return false;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(file.m_hFile, bytes + done, length - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {  // shorter than measured: no view of what is not there
            std::free(bytes);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    m_view = bytes;
    m_length = length;
    return true;
}

void ReadOnlyView::release() noexcept {
    std::free(m_view);
    m_view = nullptr;
    m_length = 0;
    m_mapping = nullptr;
}

} // namespace platform
