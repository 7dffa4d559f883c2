#include "platform/CpuFeatures.h"

namespace platform {

// The compiler's runtime examined the processor at start-up.
bool cpuHasSse41() noexcept { return __builtin_cpu_supports("sse4.1"); }
bool cpuHasAvx2() noexcept { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("sse4.1"); }

} // namespace platform
