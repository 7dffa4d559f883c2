// identify on a small header in the page cache against opening, reading and
// closing that header with plain system calls.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "BenchFiles.h"
#include "MemoryHostFile.h"
#include "host/HostCodes.h"
#include "analyzer/GeoSpotAnalyzer.h"

namespace {

// The sizes must agree with kPixelBytes: 512 rows of 1536 bytes, with nothing skipped, demand
// 786432 bytes, and identify accepts no other length here.
const char kHeader[] =
    "BYTEORDER I\nLAYOUT BIL\nNROWS 512\nNCOLS 512\nNBANDS 3\nNBITS 8\nBANDROWBYTES 512\nTOTALROWBYTES 1536\n"
    "BAND_RGB 123\nMAPUNITS meters\nXDIM 20\nYDIM 20\n";
constexpr std::uint32_t kPixelBytes = 512u * 1536u;

// The static writes the file on the first call only, so both benchmarks read the same header and
// neither times the writing.
const std::string& headerPath() {
    static const std::string path = bench::writeBenchFile("identify.hdr", kHeader);
    return path;
}

void identify(benchmark::State& state) {
    // Called for its effect: the header must be on disk before identify looks for it beside the
    // .bil path.
    headerPath();
    // A length is enough, since the content check asks the host file for its path and length and
    // reads no pixels.
    testing_support::MemoryHostFile file(bench::benchFolder() + "/identify.bil", kPixelBytes);
    geospot::GeoSpotAnalyzer analyzer;
    for (auto _ : state) {
        // The null format name selects the content check; a name would be settled by a string
        // comparison, without reading the header.
        const int answer = analyzer.identify(&file, nullptr);
        if (answer != host_codes::recognised) {
            state.SkipWithError("header not recognised");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(sizeof kHeader - 1));
}

// The limit: what any reader of the header must do at least.
void openReadClose(benchmark::State& state) {
    const std::string& path = headerPath();
    // Larger than the header, so a single read takes it whole.
    char buffer[4096];
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open header");
            break;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(sizeof kHeader - 1));
}

} // namespace

BENCHMARK(identify);
BENCHMARK(openReadClose);
