#include "PngBlockDeflater.h"

#include <zlib.h>

namespace geospot_tool {

namespace {

// Below this share of its bytes after ISA-L's first pass a block has runs
// that zlib's run-length strategy may code tighter; noisy rows come to about 0.7.
constexpr double kCompressible = 0.6;
// Runs that beat ISA-L by less than this share leave room for a deeper search.
constexpr double kRunsWinBy = 0.9;
// zlib's longest hash chains, at levels 8 and 9, are 1,024 and 4,096 links;
// on rows of a few values every link matches three bytes and no more, and
// the search costs hundreds of nanoseconds a byte. Level 7's chain bounds them.
constexpr int kDeepestChain = 256;
int chainAt(int level) { return level >= 8 ? kDeepestChain : 0; }

} // namespace

PngBlockDeflater::PngBlockDeflater(int lvl, PngRows rows) : level(lvl), picture(rows == PngRows::bytePicture) {
    if (level <= 0) {
        zlib = std::make_unique<ZlibBlockCompressor>(0, Z_DEFAULT_STRATEGY);
        return;
    }
    quick = std::make_unique<IsalBlockCompressor>(1);
    if (level == 1) return;
    if (!picture) {
        // libpng's strategy: tuned for filtered rows when rows are filtered.
        const int strategy = rows == PngRows::widePicture ? Z_FILTERED : Z_DEFAULT_STRATEGY;
        zlib = std::make_unique<ZlibBlockCompressor>(level, strategy, chainAt(level));
        return;
    }
    runs = std::make_unique<ZlibBlockCompressor>(Z_DEFAULT_COMPRESSION, Z_RLE);
    if (level >= 3) deep = std::make_unique<IsalBlockCompressor>(3);
    if (level >= 9) zlib = std::make_unique<ZlibBlockCompressor>(9, Z_FILTERED, chainAt(9));
}

template <typename Engine>
void PngBlockDeflater::tryAlso(Engine& engine, const std::uint8_t* preceding, std::size_t precedingBytes,
                               const std::uint8_t* data, std::size_t bytes, bool last, ByteBuffer& out,
                               std::size_t start) {
    trial.clear();
    engine.compress(preceding, precedingBytes, data, bytes, last, trial);
    if (trial.size() < out.size() - start) {
        out.resize(start);
        out.insert(out.end(), trial.begin(), trial.end());
    }
}

void PngBlockDeflater::compress(const std::uint8_t* preceding, std::size_t precedingBytes, const std::uint8_t* data,
                                std::size_t bytes, bool last, ByteBuffer& out) {
    const std::size_t start = out.size();
    if (quick == nullptr) {
        zlib->compress(preceding, precedingBytes, data, bytes, last, out);
        return;
    }
    quick->compress(preceding, precedingBytes, data, bytes, last, out);
    if (level == 1) return;
    if (!picture) {
        tryAlso(*zlib, preceding, precedingBytes, data, bytes, last, out, start);
        return;
    }
    const auto size = [&] { return static_cast<double>(out.size() - start); };
    const double quickSize = size();
    const bool compressible = quickSize <= kCompressible * static_cast<double>(bytes);
    if (compressible || level >= 8) tryAlso(*runs, preceding, precedingBytes, data, bytes, last, out, start);
    // ISA-L's deeper search finds the repeats of noise that its first pass
    // misses; where runs won clearly, there are none to find.
    if (deep != nullptr && (!compressible || level >= 7 || size() > kRunsWinBy * quickSize)) {
        tryAlso(*deep, preceding, precedingBytes, data, bytes, last, out, start);
    }
    if (level >= 9) tryAlso(*zlib, preceding, precedingBytes, data, bytes, last, out, start);
}

} // namespace geospot_tool
