#include "platform/CpuFeatures.h"

#include <cpuid.h>

namespace platform {

namespace {

enum Feature : unsigned { sse41 = 1, avx2 = 2 };

// The extended control register 0: which register states the operating
// system saves on a thread switch.
unsigned long long enabledRegisterState() noexcept {
    unsigned low = 0;
    unsigned high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}

unsigned detectFeatures() noexcept {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
    unsigned found = 0;
    const bool ssse3 = (ecx & bit_SSSE3) != 0;
    if (ssse3 && (ecx & bit_SSE41) != 0) found |= sse41;
    // AVX registers are usable only when the system saves them (OSXSAVE,
    // then XMM and YMM state enabled in XCR0).
    const bool avxUsable = (ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0 && (enabledRegisterState() & 6) == 6;
    if (avxUsable && __get_cpuid_max(0, nullptr) >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        if ((ebx & bit_AVX2) != 0 && (found & sse41) != 0) found |= avx2;
    }
    return found;
}

// Found when the DLL is attached (its entry point runs this initialiser),
// before any thread can ask; read-only afterwards.
const unsigned kFeatures = detectFeatures();

} // namespace

bool cpuHasSse41() noexcept { return (kFeatures & sse41) != 0; }
bool cpuHasAvx2() noexcept { return (kFeatures & avx2) != 0; }

} // namespace platform
