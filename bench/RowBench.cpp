// readRow over an in-memory host file against a plain memcpy of the same
// bytes, row after row from the same image.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "BenchImage.h"

namespace {

void readRows(benchmark::State& state, int bands) {
    auto image = bench::openBenchImage(static_cast<int>(state.range(0)), bands);
    bench::AlignedBytes row(image->rowBytes);
    int r = 0;
    for (auto _ : state) {
        if (image->reader->readRow(r, row.data()) != 1) {
            state.SkipWithError("readRow failed");
            break;
        }
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
        if (++r == image->rows) r = 0;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(image->rowBytes));
}

// The limit: the same rows copied out of the same bytes with memcpy.
void copyRows(benchmark::State& state, int bands) {
    const auto rowBytes = static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(bands);
    auto image = bench::openBenchImage(static_cast<int>(state.range(0)), bands);
    bench::AlignedBytes row(rowBytes);
    int r = 0;
    for (auto _ : state) {
        std::memcpy(row.data(), image->pixels.data() + static_cast<std::size_t>(r) * rowBytes, rowBytes);
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
        if (++r == image->rows) r = 0;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(rowBytes));
}

void readRowSingle(benchmark::State& state) { readRows(state, 1); }
void memcpySingle(benchmark::State& state) { copyRows(state, 1); }
void readRowThree(benchmark::State& state) { readRows(state, 3); }
void memcpyThree(benchmark::State& state) { copyRows(state, 3); }

} // namespace

BENCHMARK(readRowSingle)->RangeMultiplier(4)->Range(256, 65536);
BENCHMARK(memcpySingle)->RangeMultiplier(4)->Range(256, 65536);
BENCHMARK(readRowThree)->RangeMultiplier(4)->Range(256, 65536);
BENCHMARK(memcpyThree)->RangeMultiplier(4)->Range(256, 65536);
