// The x86 vector intrinsics up to AVX2, for functions compiled for a higher
// target than the build's baseline. The compiler's <immintrin.h> in its
// Microsoft mode declares only what the build flags enable, so the headers of
// the higher sets are named one by one there.
#pragma once

#include <immintrin.h>

#if defined(_MSC_VER)
#include <tmmintrin.h>
#include <smmintrin.h>
#include <avxintrin.h>
#include <avx2intrin.h>
#endif
