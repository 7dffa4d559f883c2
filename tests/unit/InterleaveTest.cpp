/*
 * Checks that each way of merging three band rows into pixel triples stores the same bytes as the
 * plain loop. The plain loop itself is checked against values written out by hand, and then serves
 * as the reference for random rows of every width from 0 to 400. Named paths and the automatic
 * choice go through two adapters of one signature, so a single comparison serves both.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "reader/Interleave.h"

namespace {

using geospot::InterleavePath;

constexpr std::size_t kMaxColumns = 400;
// The output starts at most 31 bytes in, which leaves at least 33 guard bytes behind the widest
// row.
constexpr std::size_t kSlack = 64;  // room for shifted starts and a guard after the row
constexpr std::uint8_t kGuard = 0xA5;

struct PathCase {
    InterleavePath path;
    const char* name;
};

const PathCase kPaths[] = {
    {InterleavePath::sse41, "sse41"},
    {InterleavePath::avx2, "avx2"},
    {InterleavePath::plain, "plain"},
};

// Random band rows at every width and at shifted starts of inputs and output:
// each path must store exactly what the plain loop stores, and nothing after.
void expectSameAsPlain(void (*interleave)(InterleavePath, const std::uint8_t*, const std::uint8_t*,
                                          const std::uint8_t*, std::uint8_t*, std::size_t),
                       InterleavePath path, const std::string& label) {
    std::mt19937 random(12345);
    // Drawn as int because the standard does not allow a byte type here; the cast at the fill
    // narrows it.
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bands[3];
    for (auto& band : bands) band.resize(kMaxColumns + kSlack);
    std::vector<std::uint8_t> expected(3 * kMaxColumns + kSlack);
    std::vector<std::uint8_t> actual(3 * kMaxColumns + kSlack);

    for (std::size_t columns = 0; columns <= kMaxColumns; ++columns) {
        for (auto& band : bands) {
            for (auto& b : band) b = static_cast<std::uint8_t>(byte(random));
        }
        // Shifts that put the three inputs and the output at different alignments.
        const std::size_t shift[4] = {columns % 7, (columns / 3) % 5, (columns / 7) % 3, (columns + 1) % 32};
        // At 100 columns, for example, the inputs start 2, 3 and 2 bytes in and the output 5.
        const std::uint8_t* b0 = bands[0].data() + shift[0];
        const std::uint8_t* b1 = bands[1].data() + shift[1];
        const std::uint8_t* b2 = bands[2].data() + shift[2];
        // The whole buffers are compared, so a stray write before the shifted start shows up as
        // well as one past 3 * columns.
        std::fill(expected.begin(), expected.end(), kGuard);
        std::fill(actual.begin(), actual.end(), kGuard);
        geospot::interleaveBandsPlain(b0, b1, b2, expected.data() + shift[3], columns);
        interleave(path, b0, b1, b2, actual.data() + shift[3], columns);
        ASSERT_EQ(actual, expected) << label << " at " << columns << " columns";
    }
}

void viaPath(InterleavePath path, const std::uint8_t* b0, const std::uint8_t* b1, const std::uint8_t* b2,
             std::uint8_t* out, std::size_t columns) {
    geospot::interleaveBandsWith(path, b0, b1, b2, out, columns);
}

// Ignores the path so that interleaveBands makes its own choice.
void viaDispatch(InterleavePath, const std::uint8_t* b0, const std::uint8_t* b1, const std::uint8_t* b2,
                 std::uint8_t* out, std::size_t columns) {
    geospot::interleaveBands(b0, b1, b2, out, columns);
}

TEST(Interleave, PlainLoopPutsBandsInPixelOrder) {
    const std::uint8_t r[] = {1, 2, 3};
    const std::uint8_t g[] = {10, 20, 30};
    const std::uint8_t b[] = {100, 200, 250};
    std::uint8_t out[10];
    std::fill(std::begin(out), std::end(out), kGuard);
    geospot::interleaveBandsPlain(r, g, b, out, 3);
    const std::uint8_t expected[10] = {1, 10, 100, 2, 20, 200, 3, 30, 250, kGuard};
    EXPECT_TRUE(std::equal(std::begin(out), std::end(out), std::begin(expected)));
}

TEST(Interleave, EveryPathMatchesThePlainLoop) {
    for (const PathCase& c : kPaths) {
        // An instruction set the processor lacks would end the program, so the path is skipped,
        // not failed.
        if (!geospot::interleavePathAvailable(c.path)) {
            std::printf("path %s not offered by this processor\n", c.name);
            continue;
        }
        expectSameAsPlain(viaPath, c.path, c.name);
    }
}

TEST(Interleave, ChosenPathMatchesThePlainLoop) {
    expectSameAsPlain(viaDispatch, InterleavePath::plain, "dispatch");
}

} // namespace
