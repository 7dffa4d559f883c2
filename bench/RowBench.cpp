// readRow over an in-memory host file against a plain memcpy of the same
// bytes, row after row from the same image. Arguments: row width in pixels,
// image size in MiB.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "BenchImage.h"
#include "host/HostCodes.h"

namespace {

// The second argument is in MiB, so 8 becomes 8388608 bytes.
std::size_t imageBytes(const benchmark::State& state) { return static_cast<std::size_t>(state.range(1)) << 20; }

// Times readRow through the opened reader. The image is fetched before the loop, so building it on
// first use is not part of the measurement.
void readRows(benchmark::State& state, int bands) {
    bench::BenchImage& image = bench::benchImage(static_cast<int>(state.range(0)), bands, imageBytes(state));
    bench::AlignedBytes row(image.rowBytes);
    // Rows are taken in order and wrap to 0 after the last, so a large image keeps supplying bytes
    // not touched recently instead of one cached row.
    int r = 0;
    for (auto _ : state) {
        if (image.reader->readRow(r, row.data()) != host_codes::succeeded) {
            state.SkipWithError("readRow failed");
            break;
        }
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
        if (++r == image.rows) r = 0;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.rowBytes));
}

// The limit: the same rows copied out of the same bytes with memcpy.
void copyRows(benchmark::State& state, int bands) {
    // The same arguments give the same BenchImage that readRows uses, so both walk identical
    // source bytes.
    bench::BenchImage& image = bench::benchImage(static_cast<int>(state.range(0)), bands, imageBytes(state));
    const std::size_t rowBytes = image.rowBytes;
    bench::AlignedBytes row(rowBytes);
    int r = 0;
    for (auto _ : state) {
        // The row number is widened before multiplying, so the offset is computed in size_t rather
        // than int.
        std::memcpy(row.data(), image.pixels.data() + static_cast<std::size_t>(r) * rowBytes, rowBytes);
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
        if (++r == image.rows) r = 0;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(rowBytes));
}

// The host's read alone, row after row: what readRow costs beyond it is the module's.
void hostReads(benchmark::State& state, int bands) {
    bench::BenchImage& image = bench::benchImage(static_cast<int>(state.range(0)), bands, imageBytes(state));
    // The host's read counts in int; the widest three-band row, 196608 bytes, fits easily.
    const int rowBytes = static_cast<int>(image.rowBytes);
    bench::AlignedBytes row(image.rowBytes);
    int r = 0;
    for (auto _ : state) {
        // Each read continues where the last one ended, so only row 0 needs a seek. It also covers
        // the first turn, when the shared file may stand wherever an earlier benchmark left it.
        if (r == 0) image.file->seek(0, host_codes::fromStart);
        if (image.file->read(row.data(), rowBytes) != rowBytes) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
        if (++r == image.rows) r = 0;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.rowBytes));
}

void readRowSingle(benchmark::State& state) { readRows(state, 1); }
void hostReadSingle(benchmark::State& state) { hostReads(state, 1); }
void memcpySingle(benchmark::State& state) { copyRows(state, 1); }
void readRowThree(benchmark::State& state) { readRows(state, 3); }
void memcpyThree(benchmark::State& state) { copyRows(state, 3); }

// Five widths, 256 to 65536 by fours, at 64 and 8 MiB make ten runs. The order in Args matters:
// range(0) is read as the width and range(1) as the size.
void shapes(benchmark::internal::Benchmark* b) {
    for (const long mib : {static_cast<long>(bench::kStreamedImageBytes >> 20), static_cast<long>(bench::kCachedImageBytes >> 20)}) {
        for (long width = 256; width <= 65536; width *= 4) b->Args({width, mib});
    }
}

} // namespace

// Images stay in memory once made, so a full run of these benchmarks ends up holding about 720 MiB
// of pixels: ten shapes for each band count, half of 64 MiB and half of 8.
BENCHMARK(readRowSingle)->Apply(shapes);
BENCHMARK(memcpySingle)->Apply(shapes);
BENCHMARK(hostReadSingle)->Apply(shapes);
BENCHMARK(readRowThree)->Apply(shapes);
BENCHMARK(memcpyThree)->Apply(shapes);
