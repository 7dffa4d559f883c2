// Band rows to pixel rows. The vector paths work on blocks of 16 (SSE4.1) or
// 32 (AVX2) columns and leave the rest of the row to the plain loop; which
// path runs is asked on every call (a cheap test of what the platform found
// about the processor at load).
#include "reader/Interleave.h"

#if defined(__x86_64__) || defined(__i386__)
#define GEOSPOT_X86_INTERLEAVE 1
#include "platform/CpuFeatures.h"
#include "platform/VectorIntrinsics.h"
#endif

namespace geospot {

void interleaveBandsPlain(const std::uint8_t* band0, const std::uint8_t* band1, const std::uint8_t* band2,
                          std::uint8_t* out, std::size_t columns) noexcept {
    for (std::size_t i = 0; i < columns; ++i) {
        out[3 * i] = band0[i];
        out[3 * i + 1] = band1[i];
        out[3 * i + 2] = band2[i];
    }
}

#if defined(GEOSPOT_X86_INTERLEAVE)

namespace {

// 16 columns make 48 output bytes, three chunks of 16. Output byte 16k + j
// belongs to band (16k + j) % 3 and column (16k + j) / 3. In each chunk, the
// bytes of one band sit at positions of one residue mod 3, a different
// residue in each chunk, so one shuffle of a band's 16 bytes serves all three
// chunks: position j takes the column that the chunk with j's residue wants.
// Each chunk is then two blends of the three shuffled bands.
struct ShuffleTables {
    alignas(16) std::int8_t spread[3][16];  // per band: source column for each position
    alignas(16) std::int8_t pick[3][2][16]; // per chunk: take band 1, take band 2 (high bit set)
};

constexpr int chunkOfResidue(int band, int residue) {
    // Chunk k has band b at positions j with (16k + j) % 3 == b, i.e. j % 3 == (b - k) mod 3 (16 % 3 == 1).
    for (int k = 0; k < 3; ++k) {
        if (((band - k) % 3 + 3) % 3 == residue) return k;
    }
    return -1;
}

constexpr ShuffleTables makeTables() {
    ShuffleTables t{};
    for (int b = 0; b < 3; ++b) {
        for (int j = 0; j < 16; ++j) {
            const int k = chunkOfResidue(b, j % 3);
            t.spread[b][j] = static_cast<std::int8_t>((16 * k + j) / 3);
        }
    }
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 16; ++j) {
            const int band = (16 * k + j) % 3;
            t.pick[k][0][j] = static_cast<std::int8_t>(band == 1 ? -128 : 0);
            t.pick[k][1][j] = static_cast<std::int8_t>(band == 2 ? -128 : 0);
        }
    }
    return t;
}

constexpr ShuffleTables kTables = makeTables();

// A 32-bit host may call in with a stack aligned to 4 bytes only.
#if defined(__i386__)
#define GEOSPOT_REALIGN __attribute__((force_align_arg_pointer))
#else
#define GEOSPOT_REALIGN
#endif

__attribute__((target("sse4.1"))) inline __m128i load128(const void* p) { return _mm_load_si128(static_cast<const __m128i*>(p)); }

__attribute__((target("sse4.1"))) GEOSPOT_REALIGN std::size_t interleaveSse(
    const std::uint8_t* band0, const std::uint8_t* band1, const std::uint8_t* band2, std::uint8_t* out,
    std::size_t columns) noexcept {
    const __m128i spread0 = load128(kTables.spread[0]);
    const __m128i spread1 = load128(kTables.spread[1]);
    const __m128i spread2 = load128(kTables.spread[2]);
    std::size_t i = 0;
    for (; i + 16 <= columns; i += 16) {
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(band0 + i)), spread0);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(band1 + i)), spread1);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(band2 + i)), spread2);
        std::uint8_t* o = out + 3 * i;
        for (int k = 0; k < 3; ++k) {
            const __m128i ab = _mm_blendv_epi8(a, b, load128(kTables.pick[k][0]));
            const __m128i abc = _mm_blendv_epi8(ab, c, load128(kTables.pick[k][1]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * k), abc);
        }
    }
    return i;
}

__attribute__((target("avx2"))) inline __m256i broadcast128(const void* p) {
    const __m128i v = _mm_load_si128(static_cast<const __m128i*>(p));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(v), v, 1);
}

// For 32 columns, one lane per 16. The 96 output bytes are six chunks, two
// per 32-byte store: (0,1) and (2,0') and (1',2'), primes for the second
// 16 columns. The middle store takes each lane's chunk as it stands; the
// outer two are blended as (0,1') and (1,2') and then swap halves.
struct LaneTables {
    alignas(32) std::int8_t pick[3][2][32];  // per store pattern: take band 1, take band 2
};

constexpr LaneTables makeLaneTables() {
    LaneTables t{};
    const int chunks[3][2] = {{0, 1}, {2, 0}, {1, 2}};
    for (int s = 0; s < 3; ++s) {
        for (int lane = 0; lane < 2; ++lane) {
            for (int j = 0; j < 16; ++j) {
                t.pick[s][0][16 * lane + j] = kTables.pick[chunks[s][lane]][0][j];
                t.pick[s][1][16 * lane + j] = kTables.pick[chunks[s][lane]][1][j];
            }
        }
    }
    return t;
}

constexpr LaneTables kLaneTables = makeLaneTables();

__attribute__((target("avx2"))) inline __m256i load256(const void* p) {
    return _mm256_load_si256(static_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) GEOSPOT_REALIGN std::size_t interleaveAvx2(
    const std::uint8_t* band0, const std::uint8_t* band1, const std::uint8_t* band2, std::uint8_t* out,
    std::size_t columns) noexcept {
    const __m256i spread0 = broadcast128(kTables.spread[0]);
    const __m256i spread1 = broadcast128(kTables.spread[1]);
    const __m256i spread2 = broadcast128(kTables.spread[2]);
    const __m256i pickXb = load256(kLaneTables.pick[0][0]);
    const __m256i pickXc = load256(kLaneTables.pick[0][1]);
    const __m256i pickZb = load256(kLaneTables.pick[1][0]);
    const __m256i pickZc = load256(kLaneTables.pick[1][1]);
    const __m256i pickYb = load256(kLaneTables.pick[2][0]);
    const __m256i pickYc = load256(kLaneTables.pick[2][1]);
    std::size_t i = 0;
    for (; i + 32 <= columns; i += 32) {
        const __m256i a =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(band0 + i)), spread0);
        const __m256i b =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(band1 + i)), spread1);
        const __m256i c =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(band2 + i)), spread2);
        const __m256i x = _mm256_blendv_epi8(_mm256_blendv_epi8(a, b, pickXb), c, pickXc);  // (0, 1')
        const __m256i z = _mm256_blendv_epi8(_mm256_blendv_epi8(a, b, pickZb), c, pickZc);  // (2, 0')
        const __m256i y = _mm256_blendv_epi8(_mm256_blendv_epi8(a, b, pickYb), c, pickYc);  // (1, 2')
        auto* o = reinterpret_cast<__m256i*>(out + 3 * i);
        _mm256_storeu_si256(o, _mm256_permute2x128_si256(x, y, 0x20));
        _mm256_storeu_si256(o + 1, z);
        _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(x, y, 0x31));
    }
    return i;
}

} // namespace

bool interleavePathAvailable(InterleavePath path) noexcept {
    switch (path) {
    case InterleavePath::plain:
        return true;
    case InterleavePath::sse41:
        return platform::cpuHasSse41();
    case InterleavePath::avx2:
        return platform::cpuHasAvx2();
    }
    return false;
}

void interleaveBandsWith(InterleavePath path, const std::uint8_t* band0, const std::uint8_t* band1,
                         const std::uint8_t* band2, std::uint8_t* out, std::size_t columns) noexcept {
    std::size_t done = 0;
    if (path == InterleavePath::avx2 && columns >= 32) done = interleaveAvx2(band0, band1, band2, out, columns);
    if (path != InterleavePath::plain && columns - done >= 16)
        done += interleaveSse(band0 + done, band1 + done, band2 + done, out + 3 * done, columns - done);
    interleaveBandsPlain(band0 + done, band1 + done, band2 + done, out + 3 * done, columns - done);
}

#else

bool interleavePathAvailable(InterleavePath path) noexcept { return path == InterleavePath::plain; }

void interleaveBandsWith(InterleavePath /*path*/, const std::uint8_t* band0, const std::uint8_t* band1,
                         const std::uint8_t* band2, std::uint8_t* out, std::size_t columns) noexcept {
    interleaveBandsPlain(band0, band1, band2, out, columns);
}

#endif

void interleaveBands(const std::uint8_t* band0, const std::uint8_t* band1, const std::uint8_t* band2,
                     std::uint8_t* out, std::size_t columns) noexcept {
    InterleavePath path = InterleavePath::plain;
    if (columns >= 16) {
        if (interleavePathAvailable(InterleavePath::avx2)) path = InterleavePath::avx2;
        else if (interleavePathAvailable(InterleavePath::sse41)) path = InterleavePath::sse41;
    }
    interleaveBandsWith(path, band0, band1, band2, out, columns);
}

} // namespace geospot
