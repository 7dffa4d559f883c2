// readRow allocates nothing: every row reuses what the open prepared.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AllocationHook.h"
#include "MemoryHostFile.h"
#include "TempDir.h"
#include "analyzer/GeoSpotAnalyzer.h"
#include "host/FileReader.h"
#include "host/HostCodes.h"
#include "host/HostFile.h"

namespace {

// Builds a small image for each shape, opens it and reads all its rows twice into one buffer while
// watching the allocation hook's count, which must not move. Header text and pixel bytes both come
// from the shape, so its fields must agree with each other: columns and bands with the extra
// header lines, hostRowBytes with what readRow delivers. A self-check at the end shows that the
// hook does count, without which a difference of zero would prove nothing.
struct Shape {
    const char* name;
    const char* headerExtra;
    int columns;
    int rows;
    int bands;
    int recordSkip;
    std::size_t hostRowBytes;
};

const Shape kShapes[] = {
    {"single_band", "", 300, 7, 1, 0, 300},
    {"three_bands_rgb", "NBANDS 3\nBAND_RGB 123\n", 300, 7, 3, 0, 900},
    {"three_bands_bgr", "NBANDS 3\nBAND_RGB 321\n", 300, 7, 3, 0, 900},
};

class ReadRowAllocation : public ::testing::TestWithParam<Shape> {};

TEST_P(ReadRowAllocation, RowsAfterTheOpenAllocateNothing) {
    const Shape& shape = GetParam();
    testing_support::TempDir dir;
    dir.write("image.hdr", "NCOLS " + std::to_string(shape.columns) + "\nNROWS " + std::to_string(shape.rows) +
                               "\n" + shape.headerExtra);
    // For the three-band shapes this is 300 * 3 + 0 = 900 bytes, so seven rows take 6300.
    const std::size_t storedRow =
        static_cast<std::size_t>(shape.columns) * static_cast<std::size_t>(shape.bands) +
        static_cast<std::size_t>(shape.recordSkip);
    std::vector<std::uint8_t> pixels(storedRow * static_cast<std::size_t>(shape.rows));
    // The pattern repeats only every 256 bytes, so a wrong band shows: in the last row, byte 5400
    // holds 169 and byte 6000 holds 17.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
    testing_support::MemoryHostFile file(dir.file("image.bil"), pixels);

    geospot::GeoSpotAnalyzer analyzer;
    ASSERT_EQ(analyzer.identify(&file, nullptr), host_codes::recognised);
    std::unique_ptr<FileReader> reader(analyzer.createReader(&file));
    ASSERT_EQ(reader->open(0), host_codes::succeeded);

    // Made before the count is first read, so the buffer's own allocation stays out of the
    // difference.
    std::vector<std::uint8_t> row(shape.hostRowBytes, 0);
    int delivered = 0;
    const long long before = testing_support::allocationsMade();
    for (int pass = 0; pass < 2; ++pass) {
        // Results are only summed here and checked after the second reading of the count, so the
        // assertions cannot add allocations. The second pass also covers going back from the last
        // row to row 0.
        for (int r = 0; r < shape.rows; ++r) delivered += reader->readRow(r, row.data()) == host_codes::succeeded ? 1 : 0;
    }
    const long long allocations = testing_support::allocationsMade() - before;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(delivered, 2 * shape.rows);
    // The last row really came from the file: its first pixel's first byte.
    const std::size_t lastRow = storedRow * static_cast<std::size_t>(shape.rows - 1);
    // Bands are stored one after another within a row. With order 321 the third band comes first
    // in the output, and it starts at 2 * 300 = 600.
    const std::size_t firstBand = shape.bands == 3 && std::strstr(shape.headerExtra, "321") != nullptr
                                      ? static_cast<std::size_t>(2 * shape.columns)
                                      : 0;
    EXPECT_EQ(row[0], pixels[lastRow + static_cast<std::size_t>(shape.recordSkip) + firstBand]);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ReadRowAllocation, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& param) { return std::string(param.param.name); });

// Writing the address to a volatile pointer is a visible effect, which keeps the compiler from
// dropping the allocation.
std::uint8_t* volatile keep = nullptr;

// The count the test above relies on sees an allocation when there is one.
TEST(AllocationCountSelfCheck, CountsAnAllocation) {
    const long long before = testing_support::allocationsMade();
    auto block = std::make_unique<std::uint8_t[]>(16);
    keep = block.get();  // the allocation must happen
    EXPECT_EQ(testing_support::allocationsMade() - before, 1);
}

} // namespace
