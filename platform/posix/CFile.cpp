#include "platform/CFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ClassLibraryExceptions.h"

namespace platform {

namespace {

int causeOf(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return CFileException::fileNotFound;
    case EACCES:
    case EPERM:
        return CFileException::accessDenied;
    default:
        return CFileException::generic;
    }
}

} // namespace

CFile::~CFile() { Close(); }

bool CFile::Open(const char* path, CFileException* error) noexcept {
    Close();
    // No share modes here: plain read-only. O_NONBLOCK keeps a FIFO from
    // blocking the open; such files are refused just below.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (error != nullptr) *error = CFileException(causeOf(errno), errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error != nullptr) *error = CFileException(CFileException::accessDenied, 0);
        ::close(fd);
        return false;
    }
    m_hFile = fd;
    return true;
}

// The file's length as it stands when asked.
std::uint64_t CFile::GetLength() const {
    struct stat st {};
    if (m_hFile < 0 || ::fstat(m_hFile, &st) != 0) AfxThrowFileException(CFileException::generic, errno);
    return static_cast<std::uint64_t>(st.st_size);
}

void CFile::Close() noexcept {
    if (m_hFile >= 0) {
        ::close(m_hFile);
        m_hFile = kInvalidNativeHandle;
    }
}

} // namespace platform
