// The module's boundaries that report failure as a result run their work
// through one of these: the class library's memory (and, where the boundary
// says so, file) exceptions become the given failure result, every other
// exception passes on. How those exceptions are thrown and disposed of is the
// class library's business, so only this file knows it.
#pragma once

#include <new>
#include <utility>

#include "host/Exceptions.h"

namespace platform {

// With the Microsoft ABI the exceptions are the class library's pointers,
// and a caught one is disposed of with Delete(): freed when it was allocated
// to be, left alone when static, whichever module made it.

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
