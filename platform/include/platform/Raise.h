// Raising the class library's exceptions, in the form of the build (see
// host/Exceptions.h): by value on POSIX, as pointers with the Microsoft ABI.
#pragma once

#include "host/Exceptions.h"

#if defined(_MSC_VER)

#include <new>

// The class library's memory exception is one static object that is never
// deleted (m_bAutoDelete is 0): raising it allocates nothing. It is made
// again in its storage on each raise, with the same bytes, so that it needs
// no constructor at load and no destructor at unload.
[[noreturn]] inline void AfxThrowMemoryException() {
    alignas(CMemoryException) static unsigned char storage[sizeof(CMemoryException)];
    throw new (storage) CMemoryException(0);
}

// Allocated, and deleted by whoever catches it.
[[noreturn]] inline void AfxThrowFileException(int cause, long osError = 0) {
    throw new CFileException(cause, osError);
}

#else

[[noreturn]] inline void AfxThrowMemoryException() { throw CMemoryException(); }
[[noreturn]] inline void AfxThrowFileException(int cause, int osError = 0) { throw CFileException(cause, osError); }

#endif
