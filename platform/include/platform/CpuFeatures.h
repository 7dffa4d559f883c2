// What the processor offers beyond the build's baseline, for code that picks
// a vector path at run time. Cheap to ask: the answers are found once, when
// the module is loaded.
#pragma once

namespace platform {

bool cpuHasSse41() noexcept;
// AVX2, and an operating system that saves the 256-bit registers.
bool cpuHasAvx2() noexcept;

} // namespace platform
