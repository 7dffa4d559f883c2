// The class library's exceptions, all the module knows of them: the types,
// how the module raises them, and how its boundaries absorb them. The types
// are part of the host contract, so hosts see this file too, through
// <geospot/Exceptions.h> (installed beside it); raising and absorbing are
// the module's.
//
// Two forms, chosen by the C++ ABI. With the Microsoft ABI (the 32-bit
// Windows DLL), the class library's own: CObject -> CException ->
// CFileException / CMemoryException at global scope, thrown and caught as
// pointers, so that a host's catch (CFileException* e) matches the module's
// exceptions by their decorated names and the module's catch matches the
// host's; a caught one is disposed of with Delete(). Elsewhere, plain types
// in namespace platform, thrown by value and caught by reference.
#pragma once

#include <utility>

#if defined(_MSC_VER)

// What the class library's objects say of their class; here only the name,
// the size and the base class are filled in.
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    unsigned int m_wSchema;
    void* m_pfnCreateObject;
    CRuntimeClass* m_pBaseClass;
};

// As a host sees it: the virtual table starts with GetRuntimeClass and the
// scalar deleting destructor; m_bAutoDelete follows the table pointer.
class CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    static CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

class CException : public CObject {
public:
    explicit CException(int bAutoDelete = 1) : m_bAutoDelete(bAutoDelete) {}
    CRuntimeClass* GetRuntimeClass() const override;
    // The disposal of a caught exception: deleted, through its own virtual
    // destructor and so on its own module's heap, when it was made to be;
    // left alone when static. Nothing past m_bAutoDelete is touched: a
    // host's exception may be laid out differently beyond it.
    void Delete() {
        if (m_bAutoDelete > 0) delete this;
    }
    static CRuntimeClass classCException;

    int m_bAutoDelete;

protected:
    int m_bReadyForDelete = 0;
};

class CFileException : public CException {
public:
    enum Cause { none = 0, generic = 1, fileNotFound = 2, accessDenied = 5, endOfFile = 14 };
    explicit CFileException(int cause = generic, long osError = 0) : m_cause(cause), m_lOsError(osError) {}
    CRuntimeClass* GetRuntimeClass() const override;
    static CRuntimeClass classCFileException;

    int m_cause;
    long m_lOsError;
};

class CMemoryException : public CException {
public:
    explicit CMemoryException(int bAutoDelete = 1) : CException(bAutoDelete) {}
    CRuntimeClass* GetRuntimeClass() const override;
    static CRuntimeClass classCMemoryException;
};

inline CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr};
inline CRuntimeClass CException::classCException = {"CException", sizeof(CException), 0xFFFF, nullptr,
                                                    &CObject::classCObject};
inline CRuntimeClass CFileException::classCFileException = {"CFileException", sizeof(CFileException), 0xFFFF,
                                                            nullptr, &CException::classCException};
inline CRuntimeClass CMemoryException::classCMemoryException = {"CMemoryException", sizeof(CMemoryException),
                                                                0xFFFF, nullptr, &CException::classCException};

inline CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }
inline CRuntimeClass* CException::GetRuntimeClass() const { return &classCException; }
inline CRuntimeClass* CFileException::GetRuntimeClass() const { return &classCFileException; }
inline CRuntimeClass* CMemoryException::GetRuntimeClass() const { return &classCMemoryException; }

// Raising. The memory exception is the class library's one static object,
// never deleted (m_bAutoDelete 0), so raising it allocates nothing; it lives
// in the DLL (platform/win32/ClassLibraryExceptions.cpp).
[[noreturn]] void AfxThrowMemoryException();

// Allocated, and deleted by whoever catches it.
[[noreturn]] inline void AfxThrowFileException(int cause, long osError = 0) {
    throw new CFileException(cause, osError);
}

#else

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

// Raising: by value.
[[noreturn]] inline void AfxThrowMemoryException() { throw CMemoryException(); }
[[noreturn]] inline void AfxThrowFileException(int cause, int osError = 0) { throw CFileException(cause, osError); }

#endif

namespace platform {

// Absorbing. The module's boundaries that report failure as a result run
// their work through one of these: the memory (and, where the boundary says
// so, file) exceptions become the given failure result, every other
// exception passes on. With the Microsoft ABI a caught one is disposed of
// with Delete(): freed when it was allocated to be, left alone when static,
// whichever module made it.

// Runs operation; an out-of-memory failure makes the result failure.
template <typename Result, typename Operation>
Result absorbMemoryFailure(Result failure, Operation&& operation) {
    try {
        return std::forward<Operation>(operation)();
#if defined(_MSC_VER)
    } catch (CMemoryException* e) {
        e->Delete();
        return failure;
#else
    } catch (const CMemoryException&) {
        return failure;
#endif
    }
}

// Runs operation; a file or out-of-memory failure makes the result failure.
template <typename Result, typename Operation>
Result absorbFileOrMemoryFailure(Result failure, Operation&& operation) {
    try {
        return absorbMemoryFailure(failure, std::forward<Operation>(operation));
#if defined(_MSC_VER)
    } catch (CFileException* e) {
        e->Delete();
        return failure;
#else
    } catch (const CFileException&) {
        return failure;
#endif
    }
}

} // namespace platform
