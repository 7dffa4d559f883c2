#include "platform/win32/runtime/StaticConstructors.h"

namespace {

using Initializer = void(__cdecl*)();

// The linker sorts the .CRT$XC* sections by name and joins them: these two
// enclose whatever the compiler put in .CRT$XCU.
#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
__declspec(allocate(".CRT$XCA")) const Initializer firstMarker = nullptr;
__declspec(allocate(".CRT$XCZ")) const Initializer lastMarker = nullptr;

} // namespace

namespace platform {

void runStaticConstructors() noexcept {
    // The bounds are taken through volatile pointers: as far as the compiler
    // can tell they are two unrelated objects.
    const Initializer* volatile begin = &firstMarker + 1;
    const Initializer* volatile end = &lastMarker;
    for (const Initializer* p = begin; p < end; ++p) {
        if (*p != nullptr) (*p)();
    }
}

} // namespace platform
