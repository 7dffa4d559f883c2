// The runtime pieces the compiler's code calls on this target and
// msvcrt.dll lacks (platform/win32/runtime), checked where a fault would be
// silent: 64-bit division and remainder, a frame larger than a page, and the
// static constructors that find the processor's features.
#include <cpuid.h>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/CpuFeatures.h"
#include "reader/Interleave.h"
#include "support/Check.h"

using namespace wintest;

namespace {

// Operands through volatile, so that the compiler calls the helpers instead
// of folding the results.
template <typename T>
T divide(T a, T b) {
    volatile T x = a;
    volatile T y = b;
    return x / y;
}

template <typename T>
T remainder(T a, T b) {
    volatile T x = a;
    volatile T y = b;
    return x % y;
}

} // namespace

TEST_CASE(sixtyFourBitDivisionAsTheCompilerWantsIt) {
    const struct {
        std::uint64_t dividend, divisor, quotient, remainder;
    } unsignedRows[] = {
        {100, 7, 14, 2},
        {0xFFFFFFFFFFFFFFFFULL, 3, 6148914691236517205ULL, 0},
        {1000000000000000007ULL, 1000000000ULL, 1000000000ULL, 7},
        {0x8000000000000000ULL, 0x100000001ULL, 2147483647ULL, 2147483649ULL},
        {5, 1ULL << 40, 0, 5},
        {0xFEDCBA9876543210ULL, 0x12345678ULL, 60129542263ULL, 72},
        {0xFEDCBA9876543210ULL, 0x123456789ULL, 3758096384ULL, 2522100240ULL},
    };
    for (const auto& row : unsignedRows) {
        Row label(Text("unsigned ") + describe(row.dividend) + " / " + describe(row.divisor));
        CHECK_EQ(divide(row.dividend, row.divisor), row.quotient);
        CHECK_EQ(remainder(row.dividend, row.divisor), row.remainder);
    }
    const struct {
        std::int64_t dividend, divisor, quotient, remainder;
    } signedRows[] = {
        {-7, 2, -3, -1},
        {7, -2, -3, 1},
        {-4611686018427387909LL, 3, -1537228672809129303LL, 0},
        {-0x7FFFFFFFFFFFFFFFLL - 1, 2, -4611686018427387904LL, 0},
        {-0x7EDCBA9876543210LL, -0x123456789LL, 1870659584LL, -1255420432LL},
    };
    for (const auto& row : signedRows) {
        Row label(Text("signed ") + describe(static_cast<long long>(row.dividend)) + " / " +
                  describe(static_cast<long long>(row.divisor)));
        CHECK_EQ(static_cast<long long>(divide(row.dividend, row.divisor)), static_cast<long long>(row.quotient));
        CHECK_EQ(static_cast<long long>(remainder(row.dividend, row.divisor)), static_cast<long long>(row.remainder));
    }
}

namespace {

// Writes a frame of its own below the caller's.
__declspec(noinline) unsigned scribble(unsigned seed) {
    volatile unsigned char bytes[512];
    for (unsigned i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed);
    return bytes[seed % sizeof bytes];
}

// A frame of 64 KiB and a little: the stack probe touches each page on the
// way down and must leave the stack pointer below the whole frame, or the
// call below writes over its lowest bytes.
__declspec(noinline) bool largeFrameStaysWhole(unsigned char seed) {
    volatile unsigned char frame[64 * 1024 + 1000];
    for (unsigned i = 0; i < sizeof frame; ++i) frame[i] = static_cast<unsigned char>(seed + i);
    if (scribble(0xA5) != 0xA5) return false;
    for (unsigned i = 0; i < sizeof frame; ++i) {
        if (frame[i] != static_cast<unsigned char>(seed + i)) return false;
    }
    return true;
}

} // namespace

TEST_CASE(framesLargerThanAPageAreProbed) {
    volatile int local = 42;
    CHECK(largeFrameStaysWhole(3));
    CHECK_EQ(local, 42);  // and the caller's frame is intact afterwards
}

TEST_CASE(processorFeaturesAreFoundAtStartUp) {
    // What the processor says, asked here directly.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    REQUIRE(__get_cpuid(1, &eax, &ebx, &ecx, &edx));
    const bool sse41 = (ecx & bit_SSSE3) != 0 && (ecx & bit_SSE41) != 0;
    CHECK_EQ(platform::cpuHasSse41(), sse41);
    CHECK_EQ(geospot::interleavePathAvailable(geospot::InterleavePath::sse41), sse41);
    if (platform::cpuHasAvx2()) CHECK(sse41);

    // Every path this processor offers gives the plain loop's bytes.
    constexpr std::size_t kColumns = 203;
    std::uint8_t bands[3][kColumns];
    for (std::size_t i = 0; i < kColumns; ++i) {
        for (int b = 0; b < 3; ++b) bands[b][i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(b) * 91);
    }
    std::uint8_t expected[3 * kColumns];
    geospot::interleaveBandsPlain(bands[0], bands[1], bands[2], expected, kColumns);
    for (const auto path : {geospot::InterleavePath::sse41, geospot::InterleavePath::avx2}) {
        if (!geospot::interleavePathAvailable(path)) continue;
        Row label(path == geospot::InterleavePath::sse41 ? "sse4.1" : "avx2");
        std::uint8_t out[3 * kColumns] = {};
        geospot::interleaveBandsWith(path, bands[0], bands[1], bands[2], out, kColumns);
        CHECK(std::memcmp(out, expected, sizeof out) == 0);
    }
}
