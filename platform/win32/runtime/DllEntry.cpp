// The DLL's entry point. The module keeps no state and needs no start-up of
// its own; what the compiler asks for at load (the constructors of objects
// with static storage, such as the processor's features) runs here, once,
// when the DLL is attached to the process.
#include "platform/win32/runtime/StaticConstructors.h"

namespace {
constexpr unsigned long kProcessAttach = 1;
} // namespace

extern "C" int __stdcall DllMain(void* /*instance*/, unsigned long reason, void* /*reserved*/) {
    if (reason == kProcessAttach) platform::runStaticConstructors();
    return 1;
}
