// The keyword scanner on long headers without the keyword, and the reader's
// open with long palettes, each against one memchr pass over the same text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchImage.h"
#include "header/KeywordScanner.h"
#include "host/HostCodes.h"

namespace {

// The argument is in KiB, so 256 becomes 262144 bytes.
std::size_t kibibytes(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)) << 10; }

void setBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// Times a lookup that must fail. Each full filler line starts with COMMENT_, so no early match can
// end the scan, and any answer but absent stops the benchmark as invalid.
void scanMissingKeyword(benchmark::State& state) {
    const std::string text = bench::fillerHeaderText(kibibytes(state));
    for (auto _ : state) {
        std::int32_t value = 7;
        const geospot::Lookup found =
            geospot::lookUpKeyword("RECORDSKIPBYTES", text.c_str(), static_cast<int>(text.size()), &value);
        if (found != geospot::Lookup::absent) {
            state.SkipWithError("keyword found");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    setBytes(state, text.size());
}

void memchrHeader(benchmark::State& state) {
    const std::string text = bench::fillerHeaderText(kibibytes(state));
    for (auto _ : state) {
        // The length leaves out the terminator and the text holds no zero byte, so memchr finds
        // nothing and passes over all of it.
        const void* nul = std::memchr(text.c_str(), '\0', text.size());
        benchmark::DoNotOptimize(nul);
    }
    setBytes(state, text.size());
}

// A single-band image whose palette is `palette`, opened again at each turn.
void openWithPalette(benchmark::State& state, const std::string& palette, const char* kind) {
    // 64 rows of 64 one-byte pixels make the 4096 bytes the header below demands; another length
    // would fail identify.
    static std::vector<std::uint8_t> pixels(64 * 64);
    // Kind and size are both in the name, so the trailing and blank palettes of one size do not
    // overwrite each other.
    const std::string base = std::string("palette-") + kind + "-" + std::to_string(state.range(0));
    bench::writeBenchFile(base + ".hdr", "NCOLS 64\nNROWS 64\nNBITS 8\nNBANDS 1\n");
    bench::writeBenchFile(base + ".clr", palette);
    testing_support::MemoryHostFile file(bench::benchFolder() + "/" + base + ".bil", pixels.data(), pixels.size());
    geospot::GeoSpotAnalyzer analyzer;
    if (analyzer.identify(&file, nullptr) != host_codes::recognised) {
        state.SkipWithError("image not recognised");
        return;
    }
    // Recognition and the making of the reader stay outside the loop, leaving open alone to be
    // timed. Declared after file and analyzer, the reader is destroyed before them.
    std::unique_ptr<FileReader> reader(analyzer.createReader(&file));
    for (auto _ : state) {
        if (reader->open(0) != host_codes::succeeded) {
            state.SkipWithError("open failed");
            break;
        }
    }
    // Only the palette's bytes are counted, not the header's, to match the count in memchrPalette.
    setBytes(state, palette.size());
}

// The palette is built while the argument is evaluated, before the timed loop in openWithPalette
// begins.
void openTrailingPalette(benchmark::State& state) {
    openWithPalette(state, bench::paletteWithTrailingText(kibibytes(state)), "trailing");
}
void openBlankLinePalette(benchmark::State& state) {
    openWithPalette(state, bench::paletteOfBlankLines(kibibytes(state)), "blank");
}

// The limit for both palette benchmarks: neither text contains a zero byte, so each turn passes
// over the whole palette.
void memchrPalette(benchmark::State& state, const std::string& palette) {
    for (auto _ : state) {
        const void* nul = std::memchr(palette.c_str(), '\0', palette.size());
        benchmark::DoNotOptimize(nul);
    }
    setBytes(state, palette.size());
}

void memchrTrailingPalette(benchmark::State& state) {
    memchrPalette(state, bench::paletteWithTrailingText(kibibytes(state)));
}
void memchrBlankLinePalette(benchmark::State& state) {
    memchrPalette(state, bench::paletteOfBlankLines(kibibytes(state)));
}

} // namespace

// Sizes in KiB.
BENCHMARK(scanMissingKeyword)->Arg(256)->Arg(512)->Arg(1024);
// Each memchr benchmark takes the same sizes as the one it is the limit for, so their rates can be
// read in pairs.
BENCHMARK(memchrHeader)->Arg(256)->Arg(512)->Arg(1024);
BENCHMARK(openTrailingPalette)->Arg(256)->Arg(512)->Arg(1024);
BENCHMARK(memchrTrailingPalette)->Arg(256)->Arg(512)->Arg(1024);
BENCHMARK(openBlankLinePalette)->Arg(256)->Arg(512)->Arg(1024);
BENCHMARK(memchrBlankLinePalette)->Arg(256)->Arg(512)->Arg(1024);
