// The class library's memory exception as the DLL raises it: one static
// object (platform/ClassLibraryExceptions.h says why).
#include <new>

#include "platform/ClassLibraryExceptions.h"

namespace {

// Made once, when the DLL is attached (its entry point runs this
// initialiser), before any thread can raise it; read-only afterwards. Kept
// in plain storage so that it needs no destructor at unload.
alignas(CMemoryException) unsigned char storage[sizeof(CMemoryException)];
CMemoryException* const outOfMemory = new (storage) CMemoryException(0);

} // namespace

void AfxThrowMemoryException() { throw outOfMemory; }
