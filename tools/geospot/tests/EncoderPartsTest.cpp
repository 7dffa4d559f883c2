// The parts the writers encode with: the ordered pipeline of chunks, the zlib
// stream made of blocks, PNG's row filters and TIFF's horizontal predictor.
#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "HorizontalPredictor.h"
#include "OrderedPipeline.h"
#include "PngBlockDeflater.h"
#include "PngRowFilter.h"
#include "ZlibBlocks.h"

using namespace geospot_tool;

namespace {

// --- the pipeline ---

class PipelineThreads : public testing::TestWithParam<unsigned> {};

// Chunks that take uneven times still come out in order, each encoded once;
// fewer chunks than workers are finished too.
TEST_P(PipelineThreads, EmitsEveryChunkOnceInOrder) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
        SCOPED_TRACE(count);
        std::vector<std::size_t> emitted;
        std::atomic<int> encoded{0};
        {
            OrderedPipeline pipeline(
                GetParam(),
                [&](Chunk& c, unsigned worker) {
                    EXPECT_LT(worker, GetParam() == 0 ? 1u : GetParam());
                    std::this_thread::sleep_for(std::chrono::microseconds((c.index * 7919) % 300));
                    c.output.assign(c.input.rbegin(), c.input.rend());
                    ++encoded;
                },
                [&](Chunk& c) {
                    ASSERT_EQ(c.output.size(), 1u);
                    EXPECT_EQ(c.output[0], static_cast<std::uint8_t>(c.index));
                    emitted.push_back(c.index);
                });
            for (std::size_t i = 0; i < count; ++i) {
                Chunk& c = pipeline.fresh();
                EXPECT_TRUE(c.input.empty());
                EXPECT_EQ(c.index, i);
                c.input.push_back(static_cast<std::uint8_t>(i));
                pipeline.submit();
            }
            pipeline.finish();
            EXPECT_EQ(emitted.size(), count) << "all emitted when finish returns";
        }
        EXPECT_EQ(encoded.load(), static_cast<int>(count));
        ASSERT_EQ(emitted.size(), count);
        for (std::size_t i = 0; i < emitted.size(); ++i) EXPECT_EQ(emitted[i], i);
    }
}

// A failure in encoding or in writing chunk 5 stops the output there and
// reaches the caller; the workers are joined, not left hanging.
TEST_P(PipelineThreads, AFailureReachesTheCaller) {
    for (const bool inEmit : {false, true}) {
        SCOPED_TRACE(inEmit ? "emit" : "encode");
        std::vector<std::size_t> emitted;
        OrderedPipeline pipeline(
            GetParam(),
            [&](Chunk& c, unsigned) {
                if (!inEmit && c.index == 5) throw std::runtime_error("chunk 5");
            },
            [&](Chunk& c) {
                if (inEmit && c.index == 5) throw std::runtime_error("chunk 5");
                emitted.push_back(c.index);
            });
        try {
            for (int i = 0; i < 50; ++i) {
                pipeline.fresh();
                pipeline.submit();
            }
            pipeline.finish();
            FAIL() << "no failure reached the caller";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "chunk 5");
        }
        EXPECT_EQ(emitted, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    }
}

// Never more chunks alive than two per worker: the memory of an image stays a
// few chunks per thread. With workers: on the caller alone at most one chunk is ever alive.
TEST(Pipeline, HoldsAFewChunksPerWorker) {
    for (const unsigned workers : {2u, 7u}) {
        SCOPED_TRACE(workers);
        std::atomic<int> alive{0}, most{0};
        OrderedPipeline pipeline(
            workers, [](Chunk&, unsigned) { std::this_thread::sleep_for(std::chrono::microseconds(50)); },
            [&](Chunk&) { --alive; });
        for (int i = 0; i < 200; ++i) {
            pipeline.fresh();
            most = std::max(most.load(), ++alive);
            pipeline.submit();
        }
        pipeline.finish();
        EXPECT_EQ(alive.load(), 0);
        EXPECT_LE(most.load(), static_cast<int>(2 * workers + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Pipeline, PipelineThreads, testing::Values(0u, 1u, 2u, 7u));

// A chunk whose rows the encoder fetches holds only its output while it
// waits to be emitted: the rows went into a buffer of the worker's. Chunks
// wait only where two or more workers can finish out of turn.
TEST(PipelineWaiting, ChunksWaitingHoldNoRows) {
    for (const unsigned workers : {2u, 7u}) {
        SCOPED_TRACE(workers);
        std::size_t emitted = 0;
        OrderedPipeline pipeline(
            workers,
            [](Chunk& c, unsigned) {
                c.input.assign(100000, static_cast<std::uint8_t>(c.index));
                c.output.assign(c.input.begin(), c.input.begin() + 10);
            },
            [&](Chunk& c) {
                EXPECT_TRUE(c.input.empty());
                EXPECT_EQ(c.output.size(), 10u);
                ++emitted;
            });
        pipeline.submitRowChunks(1000, 10);
        pipeline.finish();
        EXPECT_EQ(emitted, 100u);
    }
}


// Large buffers start on a page, however they grew.
TEST(ByteBuffers, LargeOnesStartOnAPage) {
    ByteBuffer grown;
    for (std::size_t n : {std::size_t{64 * 1024}, std::size_t{100000}, std::size_t{3000000}}) {
        ByteBuffer b(n);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()) % 4096, 0u) << n;
        grown.resize(n);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(grown.data()) % 4096, 0u) << n;
    }
}

// --- the zlib stream of blocks ---

std::vector<std::uint8_t> structuredBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> data(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Repeats at distances within the window, with some noise: priming pays off.
        data[i] = i >= 5000 && random() % 4 != 0 ? data[i - 5000] : static_cast<std::uint8_t>(random());
    }
    return data;
}

// The zlib stream of data in blocks of `block` bytes by one engine, each
// block primed with the stream before it, or cold.
template <typename Engine>
std::vector<std::uint8_t> streamOfBlocks(Engine& engine, const std::vector<std::uint8_t>& data, std::size_t block,
                                         int level, bool prime) {
    const auto header = zlibHeader(level);
    ByteBuffer stream(header.begin(), header.end());
    Adler32Sum adler;
    for (std::size_t at = 0; at < data.size(); at += block) {
        const std::size_t n = std::min(block, data.size() - at);
        engine.compress(data.data(), prime ? at : 0, data.data() + at, n, at + n == data.size(), stream);
        adler.addBlock(Adler32Sum::of(data.data() + at, n), n);
    }
    const auto trailer = adler.trailer();
    stream.insert(stream.end(), trailer.begin(), trailer.end());
    return std::vector<std::uint8_t>(stream.begin(), stream.end());
}

std::vector<std::uint8_t> blockedStream(const std::vector<std::uint8_t>& data, std::size_t block, int level,
                                        bool prime) {
    ZlibBlockCompressor compressor(level, Z_DEFAULT_STRATEGY);
    return streamOfBlocks(compressor, data, block, level, prime);
}

std::vector<std::uint8_t> inflateAll(const std::vector<std::uint8_t>& stream, std::size_t expected) {
    std::vector<std::uint8_t> out(expected + 16);
    uLongf n = static_cast<uLongf>(out.size());
    const int status = uncompress(out.data(), &n, stream.data(), static_cast<uLong>(stream.size()));
    if (status != Z_OK) throw std::runtime_error("zlib refused the stream: " + std::to_string(status));
    out.resize(n);
    return out;
}

// zlib itself reads the blocks as one stream, its Adler-32 checked.
TEST(ZlibBlockStream, DecodesAsOneStreamWithItsChecksum) {
    const std::vector<std::uint8_t> data = structuredBytes(300000, 1);
    for (std::size_t block : {std::size_t{1000}, std::size_t{40000}, std::size_t{300000}}) {
        for (int level : {0, 1, 6, 9}) {
            SCOPED_TRACE("block " + std::to_string(block) + " level " + std::to_string(level));
            std::vector<std::uint8_t> stream = blockedStream(data, block, level, true);
            EXPECT_EQ(inflateAll(stream, data.size()), data);
            stream[stream.size() - 1] ^= 1;  // a wrong checksum is seen
            EXPECT_THROW(inflateAll(stream, data.size()), std::runtime_error);
        }
    }
}

// Priming with the 32 KiB before each block keeps the blocked stream within a
// hair of one pass; blocks compressed cold are clearly larger.
TEST(ZlibBlockStream, PrimingKeepsTheSizeOfOnePass) {
    const std::vector<std::uint8_t> data = structuredBytes(400000, 2);
    std::vector<std::uint8_t> onePass(compressBound(static_cast<uLong>(data.size())));
    uLongf n = static_cast<uLongf>(onePass.size());
    ASSERT_EQ(compress2(onePass.data(), &n, data.data(), static_cast<uLong>(data.size()), 6), Z_OK);
    const std::size_t primed = blockedStream(data, 20000, 6, true).size();
    const std::size_t cold = blockedStream(data, 20000, 6, false).size();
    EXPECT_LE(static_cast<double>(primed), static_cast<double>(n) * 1.005);
    EXPECT_GT(static_cast<double>(cold), static_cast<double>(primed) * 1.02);
}

TEST(ZlibBlockStream, HeaderIsZlibsOwn) {
    const std::uint8_t byte = 42;
    for (int level = 0; level <= 9; ++level) {
        std::vector<std::uint8_t> out(64);
        uLongf n = static_cast<uLongf>(out.size());
        ASSERT_EQ(compress2(out.data(), &n, &byte, 1, level), Z_OK);
        const auto header = zlibHeader(level);
        EXPECT_EQ(header[0], out[0]) << "level " << level;
        EXPECT_EQ(header[1], out[1]) << "level " << level;
    }
}

// --- the engines of each PNG level ---

std::vector<std::uint8_t> levelStream(const std::vector<std::uint8_t>& data, std::size_t block, int level,
                                      PngRows rows) {
    PngBlockDeflater deflater(level, rows);
    return streamOfBlocks(deflater, data, block, level, true);
}

// Filtered rows of the kinds that want different engines: noise; a flat
// picture (runs of zeros and a few small residuals); noise that repeats
// 30,000 bytes on, which ISA-L's first pass misses.
std::vector<std::uint8_t> blockOf(int kind, std::size_t n) {
    std::mt19937 random(static_cast<unsigned>(kind) + 10);
    std::vector<std::uint8_t> data(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (kind == 0) data[i] = static_cast<std::uint8_t>(random());
        else if (kind == 1) data[i] = random() % 64 == 0 ? static_cast<std::uint8_t>(random() % 3 + 1) : 0;
        else data[i] = i >= 30000 ? data[i - 30000] : static_cast<std::uint8_t>(random());
    }
    return data;
}

// Every level of every kind of rows, the engines of a stream mixed block by
// block, decodes as one stream with its checksum; from level 1 on a higher
// level is never larger; level 0 stores.
TEST(PngLevels, EveryLevelDecodesAndAHigherOneIsNeverLarger) {
    for (int kind = 0; kind < 3; ++kind) {
        const std::vector<std::uint8_t> data = blockOf(kind, 300000);
        for (const PngRows rows : {PngRows::bytePicture, PngRows::widePicture, PngRows::indices}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " rows " + std::to_string(static_cast<int>(rows)));
            std::size_t previous = 0;
            for (int level = 0; level <= 9; ++level) {
                SCOPED_TRACE(level);
                const std::vector<std::uint8_t> stream = levelStream(data, 70000, level, rows);
                EXPECT_EQ(inflateAll(stream, data.size()), data);
                if (level == 0) {
                    EXPECT_GT(stream.size(), data.size());
                } else if (level > 1) {
                    EXPECT_LE(stream.size(), previous);
                }
                previous = stream.size();
            }
        }
    }
}

// What each engine of the default level is there for, against ISA-L's first
// pass alone (level 1): zlib's runs on a flat picture, ISA-L's deeper search
// on repeating noise, zlib's search on 16-bit samples and on indices.
TEST(PngLevels, TheDefaultLevelsEnginesEachPay) {
    const auto size = [](int kind, int level, PngRows rows) { return levelStream(blockOf(kind, 300000), 70000, level, rows).size(); };
    EXPECT_LT(size(1, 6, PngRows::bytePicture) * 10, size(1, 1, PngRows::bytePicture) * 7) << "runs";
    EXPECT_LT(size(2, 6, PngRows::bytePicture) * 2, size(2, 1, PngRows::bytePicture)) << "the deeper search";
    for (const PngRows rows : {PngRows::widePicture, PngRows::indices}) {
        EXPECT_LT(size(2, 6, rows) * 2, size(2, 1, rows)) << "zlib";
    }
    // Noise stays noise: no engine is worth more than a hair.
    EXPECT_GE(size(0, 6, PngRows::bytePicture) * 1000, size(0, 1, PngRows::bytePicture) * 999);
}

// --- PNG row filters ---

int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// PNG's unfiltering, as a decoder does it.
std::vector<std::uint8_t> unfilter(const std::uint8_t* filtered, const std::vector<std::uint8_t>& prior, std::size_t bpp) {
    const std::size_t n = prior.size();
    std::vector<std::uint8_t> row(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
        int p = 0;
        switch (filtered[0]) {
        case 0: p = 0; break;
        case 1: p = a; break;
        case 2: p = b; break;
        case 3: p = (a + b) / 2; break;
        case 4: p = paeth(a, b, c); break;
        default: throw std::runtime_error("bad filter type");
        }
        row[i] = static_cast<std::uint8_t>(filtered[1 + i] + p);
    }
    return row;
}

std::uint64_t signedSum(const std::uint8_t* bytes, std::size_t n) {
    std::uint64_t s = 0;
    for (std::size_t i = 0; i < n; ++i) s += bytes[i] < 128 ? bytes[i] : 256u - bytes[i];
    return s;
}

// Every row comes back through a decoder's unfiltering, and the filter chosen
// leaves no larger sum than any of the five would: widths below, at and
// past the vector loops' 32 bytes, and their tails.
TEST(PngRowFilter, RowsUnfilterAndTheChoiceIsTheSmallestSum) {
    std::mt19937 random(3);
    for (std::size_t width : {std::size_t{7}, std::size_t{31}, std::size_t{38}, std::size_t{97}, std::size_t{301}})
    for (std::size_t bpp : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{6}}) {
        SCOPED_TRACE("width " + std::to_string(width));
        std::vector<std::uint8_t> prior(width, 0);
        int types[5] = {};
        for (int r = 0; r < 200; ++r) {
            std::vector<std::uint8_t> row(prior.size());
            for (std::size_t i = 0; i < row.size(); ++i) {
                switch (r % 4) {
                case 0: row[i] = static_cast<std::uint8_t>(random()); break;                     // noise
                case 1: row[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(r)); break;                 // ramp along the row
                case 2: row[i] = static_cast<std::uint8_t>(prior[i] + 1); break;                 // the row above
                default: row[i] = static_cast<std::uint8_t>((prior[i] + i * 3) / 2 + random() % 3); break;
                }
            }
            std::vector<std::uint8_t> out(row.size() + 1);
            filterPngRow(row.data(), prior.data(), row.size(), bpp, true, out.data());
            ASSERT_EQ(unfilter(out.data(), prior, bpp), row) << "bpp " << bpp << " row " << r;
            ++types[out[0]];
            const std::uint64_t chosen = signedSum(out.data() + 1, row.size());
            for (std::uint8_t f = 0; f < 5; ++f) {
                std::vector<std::uint8_t> other(row.size() + 1);
                other[0] = f;
                // Filter with type f by inverting the decoder's step.
                for (std::size_t i = 0; i < row.size(); ++i) {
                    const int a = i >= bpp ? row[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
                    const int p = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : paeth(a, b, c);
                    other[1 + i] = static_cast<std::uint8_t>(row[i] - p);
                }
                EXPECT_LE(chosen, signedSum(other.data() + 1, row.size())) << "filter " << int(f);
            }
            prior = row;
        }
        EXPECT_GT(types[1] + types[2] + types[3] + types[4], 0);
        EXPECT_GT(types[2], 0) << "the row above was never used";
        EXPECT_GT(types[1] + types[4], 0) << "the byte to the left was never used";
    }
}

TEST(PngRowFilter, WithoutChoiceRowsStayUnfiltered) {
    const std::vector<std::uint8_t> row = {1, 2, 3, 4, 5, 6}, prior = {0, 1, 2, 3, 4, 5};
    std::vector<std::uint8_t> out(row.size() + 1);
    filterPngRow(row.data(), prior.data(), row.size(), 1, false, out.data());
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6}));
}

// --- TIFF's horizontal predictor ---

TEST(HorizontalPredictor, DifferencesEachChannelModuloTheSampleWidth) {
    std::vector<std::uint8_t> scratch;
    // Two rows of two 3-sample pixels of 8 bits.
    std::vector<std::uint8_t> eight = {10, 20, 30, 15, 10, 40, 0, 0, 0, 255, 1, 2};
    applyHorizontalPredictor(eight.data(), 2, 6, 3, 1, scratch);
    EXPECT_EQ(eight, (std::vector<std::uint8_t>{10, 20, 30, 5, 246, 10, 0, 0, 0, 255, 1, 2}));
    // One row of three 16-bit grey samples, little-endian: 0x0100, 0x00ff, 0x0300.
    std::vector<std::uint8_t> sixteen = {0x00, 0x01, 0xff, 0x00, 0x00, 0x03};
    applyHorizontalPredictor(sixteen.data(), 1, 6, 1, 2, scratch);
    EXPECT_EQ(sixteen, (std::vector<std::uint8_t>{0x00, 0x01, 0xff, 0xff, 0x01, 0x02}));
    // 32-bit: 1, then 0 (the difference wraps).
    std::vector<std::uint8_t> wide = {1, 0, 0, 0, 0, 0, 0, 0};
    applyHorizontalPredictor(wide.data(), 1, 8, 1, 4, scratch);
    EXPECT_EQ(wide, (std::vector<std::uint8_t>{1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}));
}

} // namespace
