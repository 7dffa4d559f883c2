// Raising the class library's exceptions, in the form of the build (see
// host/Exceptions.h): by value on POSIX, as pointers with the Microsoft ABI.
#pragma once

#include "host/Exceptions.h"

#if defined(_MSC_VER)

// The class library's memory exception: one static object that is never
// deleted (m_bAutoDelete is 0), so raising it allocates nothing
// (platform/win32/MemoryException.cpp).
[[noreturn]] void AfxThrowMemoryException();

// Allocated, and deleted by whoever catches it.
[[noreturn]] inline void AfxThrowFileException(int cause, long osError = 0) {
    throw new CFileException(cause, osError);
}

#else

[[noreturn]] inline void AfxThrowMemoryException() { throw CMemoryException(); }
[[noreturn]] inline void AfxThrowFileException(int cause, int osError = 0) { throw CFileException(cause, osError); }

#endif
