// The three-band interleave alone, in cache, against memcpy of the same
// 3 x columns bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "BenchFiles.h"
#include "reader/Interleave.h"

namespace {

// Three source rows and their destination, allocated before timing starts. The sources hold equal
// bytes, since patternBytes restarts from the same seed, so this setup suits timing but would not
// reveal swapped bands.
struct Bands {
    explicit Bands(std::size_t columns)
        : b0(bench::patternBytes(columns)), b1(bench::patternBytes(columns)), b2(bench::patternBytes(columns)),
          out(3 * columns) {}
    bench::AlignedBytes b0, b1, b2, out;
};

// Shared body of the interleave benchmarks. With dispatch set, interleaveBands is called without a
// path and path serves only the availability check; otherwise path names the routine to time.
void interleave(benchmark::State& state, geospot::InterleavePath path, bool dispatch) {
    // Returning here keeps a path the processor lacks from being run at all.
    if (!geospot::interleavePathAvailable(path)) {
        state.SkipWithError("path not offered by this processor");
        return;
    }
    const auto columns = static_cast<std::size_t>(state.range(0));
    Bands bands(columns);
    for (auto _ : state) {
        if (dispatch) geospot::interleaveBands(bands.b0.data(), bands.b1.data(), bands.b2.data(), bands.out.data(), columns);
        else geospot::interleaveBandsWith(path, bands.b0.data(), bands.b1.data(), bands.b2.data(), bands.out.data(), columns);
        benchmark::DoNotOptimize(bands.out.data());
        benchmark::ClobberMemory();
    }
    // Counts the bytes written, 768 for 256 columns, so the rates compare directly with
    // memcpyInterleaved.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(3 * columns));
}

void interleaveChosen(benchmark::State& state) { interleave(state, geospot::InterleavePath::plain, true); }
void interleavePlain(benchmark::State& state) { interleave(state, geospot::InterleavePath::plain, false); }
void interleaveSse41(benchmark::State& state) { interleave(state, geospot::InterleavePath::sse41, false); }

void memcpyInterleaved(benchmark::State& state) {
    // The argument is a column count here too, so it is tripled to match the interleaved output.
    const auto bytes = 3 * static_cast<std::size_t>(state.range(0));
    const bench::AlignedBytes in = bench::patternBytes(bytes);
    bench::AlignedBytes out(bytes);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), bytes);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

} // namespace

// Gives 256, 1024, 4096, 16384 and 65536 columns; the four registrations need the same range to be
// compared size by size.
BENCHMARK(interleaveChosen)->RangeMultiplier(4)->Range(256, 65536);
BENCHMARK(interleaveSse41)->RangeMultiplier(4)->Range(256, 65536);
BENCHMARK(interleavePlain)->RangeMultiplier(4)->Range(256, 65536);
BENCHMARK(memcpyInterleaved)->RangeMultiplier(4)->Range(256, 65536);
