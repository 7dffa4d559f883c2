/*
 * Holds one handle to a disk file opened for reading. Open first drops the handle it held and
 * stores the new one once every check has passed, so a failed Open leaves the object closed. Open
 * reports failure by its result and the optional CFileException, whereas GetLength throws. Close,
 * which the destructor also runs, may be called repeatedly.
 */
#include "platform/CFile.h"

#include "platform/win32/Win32Api.h"

#include "platform/ClassLibraryExceptions.h"

namespace platform {

namespace {

// Folds the system's codes into three causes: 2, 3 and 123 become fileNotFound, 5, 32 and 33
// accessDenied, the rest generic.
int causeOf(DWORD err) {
    switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return CFileException::fileNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return CFileException::accessDenied;
    default:
        return CFileException::generic;
    }
}

int osErrorOf(DWORD err) { return static_cast<int>(err); }

} // namespace

CFile::~CFile() { Close(); }

bool CFile::Open(const char* path, CFileException* error) noexcept {
    Close();
    // Plain read mode shares nothing: compatibility sharing is exclusive
    // access for as long as the file stays open.
    const DWORD shareNone = 0;
    HANDLE h = ::CreateFileA(path, GENERIC_READ, shareNone, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Read at once, because a later system call may overwrite the thread's last error.
        const DWORD err = ::GetLastError();
        if (error != nullptr) *error = CFileException(causeOf(err), osErrorOf(err));
        return false;
    }
    // Pipes, consoles and devices are no header files.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        // CreateFileA succeeded, so there is no system error to pass on, hence 0.
        if (error != nullptr) *error = CFileException(CFileException::accessDenied, 0);
        ::CloseHandle(h);
        return false;
    }
    m_hFile = h;
    return true;
}

std::uint64_t CFile::GetLength() const {
    LARGE_INTEGER size{};
    if (m_hFile == kInvalidNativeHandle || !::GetFileSizeEx(m_hFile, &size))
        AfxThrowFileException(CFileException::generic, osErrorOf(::GetLastError()));
    return static_cast<std::uint64_t>(size.QuadPart);
}

void CFile::Close() noexcept {
    if (m_hFile != kInvalidNativeHandle) {
        ::CloseHandle(m_hFile);
        // Without this reset a second Close would close a handle value the system may have reused.
        m_hFile = kInvalidNativeHandle;
    }
}

} // namespace platform
