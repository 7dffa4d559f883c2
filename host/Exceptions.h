// Exception types of the class library the module was designed against, part
// of the host contract: hosts may throw them from their HostFile operations,
// and the module turns file and memory failures into its integer results
// where it is documented to do so. Thrown by value and caught by reference.
#pragma once

namespace platform {

class CException {
public:
    CException() = default;
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
    virtual ~CException() = default;
};

class CFileException : public CException {
public:
    enum Cause { none = 0, generic = 1, fileNotFound = 2, accessDenied = 5, endOfFile = 14 };
    explicit CFileException(int cause = generic, int osError = 0) : m_cause(cause), m_lOsError(osError) {}
    int m_cause;
    int m_lOsError;
};

class CMemoryException : public CException {
public:
    CMemoryException() = default;
};

} // namespace platform

using platform::CException;
using platform::CFileException;
using platform::CMemoryException;
