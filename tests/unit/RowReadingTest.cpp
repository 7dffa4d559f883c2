// Rows from the host file: single-band rows as stored, three-band rows
// interleaved, and what a short read or an unopened reader does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "host/Exceptions.h"
#include "host/HostCodes.h"
#include "host/ImageTags.h"

namespace reader_test {
namespace {

using Calls = std::vector<std::string>;

// Marks a table row whose reader is not opened at all. It has to differ from the host codes used
// in the same column.
constexpr int kNotOpened = -1;
// The letters and digits used as pixels are ASCII, below 0x80, so a stray pixel cannot pass for a
// guard byte.
constexpr std::uint8_t kGuard = 0xEE;

// Copies by the string's length, so zero bytes inside a std::string survive; a plain literal ends
// at its first zero.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// n must not exceed the buffer's size, as nothing here checks it.
std::string rowOf(const std::vector<std::uint8_t>& buffer, std::size_t n) {
    return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
}

// A host buffer larger than any row here, filled with guard bytes.
std::vector<std::uint8_t> guarded() { return std::vector<std::uint8_t>(64, kGuard); }

// With from = 0 this says that the whole buffer is untouched; with from at or past the end it is
// true, as there is nothing left to compare.
bool guardsFrom(const std::vector<std::uint8_t>& buffer, std::size_t from) {
    for (std::size_t i = from; i < buffer.size(); ++i) {
        if (buffer[i] != kGuard) return false;
    }
    return true;
}

// The range from … from + n must lie within bytes; callers size their pixel arrays to match.
std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t n) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + n)};
}

// Only row 0 seeks. Later rows depend on where the previous read left the file, so rows must be
// asked for in order.
TEST(RowReading, SingleBandRowsFollowTheLeadingBytesInSequence) {
    const auto pixels = countingBytes(16 + 3 * 4, 100);
    Image image("NCOLS 4\nNROWS 3\nSKIPBYTES 16\n", pixels);
    auto reader = image.opened();
    std::vector<std::uint8_t> row(4);
    for (int r = 0; r < 3; ++r) {
        ASSERT_EQ(reader->readRow(r, row.data()), host_codes::succeeded);
        // Row 2, for example, is bytes 24 to 27: 16 leading bytes plus 2 × 4.
        EXPECT_EQ(row, slice(pixels, 16 + 4 * static_cast<std::size_t>(r), 4)) << "row " << r;
    }
    // Asking for row 0 again rewinds to the first row, even after the last one has been read.
    ASSERT_EQ(reader->readRow(0, row.data()), host_codes::succeeded);
    EXPECT_EQ(row, slice(pixels, 16, 4));
    // Two seeks in all, one for each request for row 0; rows 1 and 2 add nothing but their read.
    EXPECT_EQ(image.calls(),
              (Calls{"seek(16 from start)", "read(4)", "read(4)", "read(4)", "seek(16 from start)", "read(4)"}));
}

TEST(RowReading, TheRowNumberOnlySaysWhetherToStartOver) {
    const auto pixels = countingBytes(3 * 4);
    Image image("NCOLS 4\nNROWS 3\n", pixels);
    auto reader = image.opened();
    std::vector<std::uint8_t> row(4);
    // Only the leading 0 has an effect. The calls with 7 and 3 deliver the second and third stored
    // rows, although the image has no row 7.
    const int rows[] = {0, 7, 3};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(reader->readRow(rows[i], row.data()), host_codes::succeeded);
        EXPECT_EQ(row, slice(pixels, 4 * i, 4)) << "call " << i;
    }
    // Past the last row the read comes up short.
    EXPECT_EQ(reader->readRow(3, row.data()), host_codes::failed);
}

TEST(RowReading, AFirstCallWithAnotherRowReadsFromWhereTheHostFileStands) {
    const auto pixels = countingBytes(3 * 4);
    Image image("NCOLS 4\nNROWS 3\nSKIPBYTES 0\n", pixels);
    auto reader = image.opened();
    // Position 5 lies inside a row, so the bytes delivered show that no seek was made and no
    // offset was worked out from the row number.
    image.file.position = 5;
    std::vector<std::uint8_t> row(4);
    ASSERT_EQ(reader->readRow(5, row.data()), host_codes::succeeded);
    EXPECT_EQ(row, slice(pixels, 5, 4));
    EXPECT_EQ(image.calls(), Calls{"read(4)"});
}

// Each colour has its own letters, so a band in the wrong place shows up in the output. With RrQ,
// GgH and BbC as band rows, column 0 gives RGB, column 1 rgb and column 2 QHC.
TEST(RowReading, ThreeBandRowsComeOutInRedGreenBlueOrder) {
    // Two rows of three columns; the band rows are given in file order.
    const struct {
        // A lone 1 gives the same result as 123, and a lone 3 the same as 321.
        const char* bandRgb;
        const char* file;
    } cases[] = {
        {"123", "RrQGgHBbC" "SsTIiJDdE"},
        {"1", "RrQGgHBbC" "SsTIiJDdE"},
        {"321", "BbCGgHRrQ" "DdEIiJSsT"},
        {"3", "BbCGgHRrQ" "DdEIiJSsT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bandRgb);
        // The one leading byte holds '#'. If SKIPBYTES were ignored, every letter would come out
        // one place late.
        Image image(std::string("NCOLS 3\nNROWS 2\nNBANDS 3\nSKIPBYTES 1\nBAND_RGB ") + c.bandRgb + "\n",
                    bytesOf(std::string("#") + c.file));
        auto reader = image.opened();
        auto row = guarded();
        ASSERT_EQ(reader->readRow(0, row.data()), host_codes::succeeded);
        EXPECT_EQ(rowOf(row, 9), "RGBrgbQHC");
        ASSERT_EQ(reader->readRow(1, row.data()), host_codes::succeeded);
        EXPECT_EQ(rowOf(row, 9), "SIDsidTJE");
        EXPECT_TRUE(guardsFrom(row, 9));
        // Both rows together take one seek and six reads: the second row carries straight on from
        // the first.
        EXPECT_EQ(image.calls(),
                  (Calls{"seek(1 from start)", "read(3)", "read(3)", "read(3)", "read(3)", "read(3)", "read(3)"}));
    }
}

// Three 16-bit columns take 6 bytes per band row, and all 6 are read so that the next band starts
// in the right place. The interleave then takes one byte per column: ABC of ABCDEF, abc and 123.
TEST(RowReading, SixteenBitBandsDeliverTheFirstNcolsBytesOfEachBandRow) {
    Image image("NCOLS 3\nNROWS 1\nNBITS 16\nNBANDS 3\n", bytesOf("ABCDEFabcdef123456"));
    auto reader = image.opened();
    auto row = guarded();
    ASSERT_EQ(reader->readRow(0, row.data()), host_codes::succeeded);
    EXPECT_EQ(rowOf(row, 9), "Aa1Bb2Cc3");
    EXPECT_TRUE(guardsFrom(row, 9));
    EXPECT_EQ(image.calls(), (Calls{"seek(0 from start)", "read(6)", "read(6)", "read(6)"}));
}

TEST(RowReading, FourBitBandsDeliverZeroForColumnsNoBandRowReaches) {
    // Two bytes per band row; the interleave takes four columns of each.
    Image image("NCOLS 4\nNROWS 2\nNBITS 4\nNBANDS 3\n", bytesOf("ABabxyCDcdzw"));
    auto reader = image.opened();
    auto row = guarded();
    ASSERT_EQ(reader->readRow(0, row.data()), host_codes::succeeded);
    // 4 columns × 3 bands = 12 bytes, of which the two stored bytes per band fill columns 0 and 1.
    // The zeros are built by count because a '\0' inside a literal would end the string early.
    EXPECT_EQ(rowOf(row, 12), std::string("AaxBby", 6) + std::string(6, '\0'));
    ASSERT_EQ(reader->readRow(1, row.data()), host_codes::succeeded);
    EXPECT_EQ(rowOf(row, 12), std::string("CczDdw", 6) + std::string(6, '\0'));
    EXPECT_TRUE(guardsFrom(row, 12));
}

// 99 × 4 bits = 396 bits = 49.5 bytes. Rows rounded down to 49 would drift by one byte per row,
// which the second row would show.
TEST(RowReading, OddWidthSubByteRowsStoredAsWholeBytesAreReadWhole) {
    // 99 four-bit columns: 50 bytes a row with the last half byte stored whole.
    const auto pixels = countingBytes(2 * 50, 1);
    Image image("NCOLS 99\nNROWS 2\nNBITS 4\n", pixels);
    auto reader = image.opened();
    std::vector<std::uint8_t> row(50);
    for (int r = 0; r < 2; ++r) {
        ASSERT_EQ(reader->readRow(r, row.data()), host_codes::succeeded);
        EXPECT_EQ(row, slice(pixels, 50 * static_cast<std::size_t>(r), 50)) << "row " << r;
    }
    EXPECT_EQ(image.calls(), (Calls{"seek(0 from start)", "read(50)", "read(50)"}));

    // Three bands of such rows: every band row whole, none shifted.
    const auto bands = countingBytes(2 * 3 * 50, 1);
    Image rgb("NCOLS 99\nNROWS 2\nNBITS 4\nNBANDS 3\n", bands);
    auto rgbReader = rgb.opened();
    std::vector<std::uint8_t> pixelsOut(3 * 99);
    ASSERT_EQ(rgbReader->readRow(0, pixelsOut.data()), host_codes::succeeded);
    // Overwrites the output of row 0, so the loop below checks row 1 alone. Row 0 still has to be
    // read first, to bring the file to row 1.
    ASSERT_EQ(rgbReader->readRow(1, pixelsOut.data()), host_codes::succeeded);
    for (std::size_t i = 0; i < 99; ++i) {
        for (std::size_t k = 0; k < 3; ++k) {
            // Row 1 starts at 3 × 50 = 150. Column 2 of band 1 is therefore byte 150 + 50 + 2 =
            // 202, and columns 50 to 98 have no byte and come out as zero.
            const std::uint8_t want = i < 50 ? bands[150 + 50 * k + i] : 0;
            ASSERT_EQ(pixelsOut[3 * i + k], want) << "column " << i << " band " << k;
        }
    }
    EXPECT_EQ(rgb.calls(), (Calls{"seek(0 from start)", "read(50)", "read(50)", "read(50)", "read(50)", "read(50)", "read(50)"}));
}

// Row r starts at SKIPBYTES + r × TOTALROWBYTES, whatever record skips and
// padding the row holds; over counting bytes every delivered byte tells
// where it stood.
TEST(RowReading, EachRowStartsWhereTheSizeRuleCountsIt) {
    // In the first case a band row is 4 skipped + 3 pixel bytes = 7, a row is 3 × 7 = 21, and the
    // file is 10 + 2 × 21 = 52 bytes. In the case with TOTALROWBYTES 11, the bands take 3 × (1 +
    // 2) = 9 bytes, and the closing seek passes over the other 2.
    const struct {
        const char* header;
        std::size_t fileBytes;
        int nrows;
        int bands;
        std::size_t ncols;
        std::size_t bandBytes;   // bytes read of each band row (single band: stored)
        std::size_t skipBytes;
        std::size_t rowStride;   // TOTALROWBYTES
        std::size_t firstBandAt; // where the first band's bytes start in a row
        // Counts the record skip between two bands as well as the band's bytes; zero for
        // single-band images, where it is never needed.
        std::size_t bandStride;  // from one band's bytes to the next
        Calls firstRowCalls;
    } cases[] = {
        // Default band rows count the record skip inside them.
        {"NCOLS 3\nNROWS 2\nNBANDS 3\nSKIPBYTES 10\nRECORDSKIPBYTES 4\n", 52, 2, 3, 3, 3, 10, 21, 4, 7,
         {"seek(10 from start)", "seek(4 from current)", "read(3)", "seek(4 from current)", "read(3)", "seek(4 from current)", "read(3)"}},
        {"NCOLS 10\nNROWS 5\nNBANDS 3\nRECORDSKIPBYTES 4\n", 210, 5, 3, 10, 10, 0, 42, 4, 14,
         {"seek(0 from start)", "seek(4 from current)", "read(10)", "seek(4 from current)", "read(10)", "seek(4 from current)", "read(10)"}},
        {"NCOLS 4\nNROWS 20\nRECORDSKIPBYTES 3\n", 140, 20, 1, 4, 4, 0, 7, 3, 0, {"seek(0 from start)", "seek(3 from current)", "read(4)"}},
        // Row padding is passed over after the last band.
        {"NCOLS 1\nNROWS 2\nNBANDS 3\nTOTALROWBYTES 4\n", 8, 2, 3, 1, 1, 0, 4, 0, 1,
         {"seek(0 from start)", "read(1)", "read(1)", "read(1)", "seek(1 from current)"}},
        {"NCOLS 4\nNROWS 2\nRECORDSKIPBYTES 2\nTOTALROWBYTES 9\n", 18, 2, 1, 4, 4, 0, 9, 2, 0,
         {"seek(0 from start)", "seek(2 from current)", "read(4)", "seek(3 from current)"}},
        // A given band row counts the bytes after its record skip.
        {"NCOLS 2\nNROWS 2\nNBANDS 3\nRECORDSKIPBYTES 1\nBANDROWBYTES 2\nTOTALROWBYTES 11\n", 22, 2, 3, 2, 2, 0, 11, 1,
         3, {"seek(0 from start)", "seek(1 from current)", "read(2)", "seek(1 from current)", "read(2)", "seek(1 from current)", "read(2)", "seek(2 from current)"}},
        // Four-bit bands stored whole after a record skip: the third column has no byte.
        {"NCOLS 3\nNROWS 2\nNBITS 4\nNBANDS 3\nRECORDSKIPBYTES 1\n", 18, 2, 3, 3, 2, 0, 9, 1, 3,
         {"seek(0 from start)", "seek(1 from current)", "read(2)", "seek(1 from current)", "read(2)", "seek(1 from current)", "read(2)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const auto pixels = countingBytes(c.fileBytes, 1);
        Image image(c.header, pixels);
        auto reader = image.opened();
        // The three-band output is always one byte per column and band, even where a band row
        // stores fewer bytes than there are columns. A single band is delivered as stored.
        const std::size_t hostRow = c.bands == 3 ? 3 * c.ncols : c.bandBytes;
        std::vector<std::uint8_t> row(hostRow);
        for (int r = 0; r < c.nrows; ++r) {
            ASSERT_EQ(reader->readRow(r, row.data()), host_codes::succeeded) << "row " << r;
            // The expected list covers row 0 only. Later calls would lengthen it, and their rows
            // do not begin with a seek to the start.
            if (r == 0) {
                EXPECT_EQ(image.calls(), c.firstRowCalls);
            }
            std::vector<std::uint8_t> expected(hostRow);
            // First case, row 1: 10 + 21 + 4 = 35.
            const std::size_t rowAt = c.skipBytes + static_cast<std::size_t>(r) * c.rowStride + c.firstBandAt;
            for (std::size_t i = 0; i < (c.bands == 3 ? c.ncols : c.bandBytes); ++i) {
                for (int k = 0; k < c.bands; ++k) {
                    // Continuing that case, band 2 and column 1 stand at 35 + 2 × 7 + 1 = 50,
                    // inside the 52-byte file.
                    const std::size_t at = rowAt + static_cast<std::size_t>(k) * c.bandStride + i;
                    // For a single band k stays 0 and the index is simply i. Columns without a
                    // stored byte are expected as zero, like the third one in the four-bit case.
                    expected[static_cast<std::size_t>(c.bands) * i + static_cast<std::size_t>(k)] =
                        i < c.bandBytes ? pixels[at] : 0;
                }
            }
            EXPECT_EQ(row, expected) << "row " << r;
        }
        // The file holds exactly nrows rows, so by now the reads have used it up. A row that took
        // too few bytes would leave some over and could let this call succeed.
        EXPECT_EQ(reader->readRow(c.nrows, row.data()), host_codes::failed) << "no row past the file's end";
    }
}

// Each band buffer holds what a band read stores and the ncols bytes the
// interleave takes, and no more.
TEST(RowReading, BandBuffersHoldEveryBandReadAndNoMore) {
    // The expected size is the larger of the two needs. The 16-bit case reads 6 bytes and
    // interleaves 3, so it needs 6; the four-bit case reads 2 and interleaves 4, so it needs 4.
    const struct {
        const char* header;
        std::size_t fileBytes;
        std::size_t bandRead;
        std::size_t bufferBytes;
    } cases[] = {
        {"NCOLS 3\nNROWS 1\nNBITS 16\nNBANDS 3\n", 18, 6, 6},
        {"NCOLS 2\nNROWS 1\nNBANDS 3\nBANDROWBYTES 5\n", 15, 5, 5},
        {"NCOLS 10\nNROWS 5\nNBANDS 3\nRECORDSKIPBYTES 4\n", 210, 10, 10},
        {"NCOLS 2\nNROWS 1\nNBANDS 3\nRECORDSKIPBYTES 1\nBANDROWBYTES 4\nTOTALROWBYTES 15\n", 15, 4, 4},
        {"NCOLS 4\nNROWS 2\nNBITS 4\nNBANDS 3\n", 12, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        Image image(c.header, countingBytes(c.fileBytes));
        auto reader = image.opened();
        EXPECT_EQ(reader->bandBufferBytes(), c.bufferBytes);
        // Wide enough for the widest case, 10 columns in three bands.
        std::vector<std::uint8_t> row(3 * 10);
        ASSERT_EQ(reader->readRow(0, row.data()), host_codes::succeeded);
        // One read per band; the count is settled first, so that the loop cannot pass on an empty
        // list.
        ASSERT_EQ(image.file.readCounts.size(), 3u);
        for (int count : image.file.readCounts) EXPECT_EQ(static_cast<std::size_t>(count), c.bandRead);
    }
}

// What is left for padding or pixels is a subtraction that can fall below zero: 9 − 15 = −6 in the
// first case, 2 − 3 = −1 in the other two. The check by file size accepts these headers, so the
// refusal has to come at open.
TEST(RowReading, RowsWhoseCountsComeOutNegativeDoNotOpen) {
    const struct {
        const char* header;
        std::size_t fileBytes;
    } cases[] = {
        // Three given band rows with their record skips take 15 of 9 bytes.
        {"NCOLS 3\nNROWS 2\nNBANDS 3\nRECORDSKIPBYTES 2\nBANDROWBYTES 3\n", 18},
        // Three bands of one byte in a row of two.
        {"NCOLS 1\nNROWS 2\nNBANDS 3\nTOTALROWBYTES 2\n", 4},
        // A record skip longer than the row.
        {"NCOLS 4\nNROWS 2\nRECORDSKIPBYTES 3\nTOTALROWBYTES 2\n", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        Image image(c.header, countingBytes(c.fileBytes));
        auto reader = image.opened(0);
        std::vector<std::uint8_t> row(16);
        EXPECT_EQ(reader->readRow(0, row.data()), host_codes::failed);
        // The failed open leaves the reader unable to read, and readRow gives up before it seeks.
        EXPECT_TRUE(image.calls().empty());
    }
}

TEST(RowReading, RecordSkipBytesComeBeforeEachBandRow) {
    // TOTALROWBYTES states what this layout really occupies per row.
    Image image("NCOLS 3\nNROWS 2\nNBANDS 3\nRECORDSKIPBYTES 2\nBANDROWBYTES 3\nTOTALROWBYTES 15\n",
                bytesOf("..RRR..GGG..BBB" "..rrr..ggg..bbb"));
    auto reader = image.opened();
    auto row = guarded();
    ASSERT_EQ(reader->readRow(0, row.data()), host_codes::succeeded);
    // A dot in the output would mean that a skipped byte was delivered as a pixel.
    EXPECT_EQ(rowOf(row, 9), "RGBRGBRGB");
    ASSERT_EQ(reader->readRow(1, row.data()), host_codes::succeeded);
    EXPECT_EQ(rowOf(row, 9), "rgbrgbrgb");
    // Three times 2 skipped + 3 read fills the 15 bytes of a row, so no padding seek follows the
    // last band.
    EXPECT_EQ(image.calls(), (Calls{"seek(0 from start)", "seek(2 from current)", "read(3)", "seek(2 from current)",
                                    "read(3)", "seek(2 from current)", "read(3)", "seek(2 from current)", "read(3)",
                                    "seek(2 from current)", "read(3)", "seek(2 from current)", "read(3)"}));
}

TEST(RowReading, ASingleBandRowCutShortByTheFileEndFails) {
    Image image("NCOLS 4\nNROWS 2\n", countingBytes(8));
    auto reader = image.recognised();
    ASSERT_EQ(reader->open(0), host_codes::succeeded);
    // Cut only after the check and the open have seen all 8 bytes. Row 0 is still whole, while row
    // 1 has 2 of its 4 bytes.
    image.file.content.resize(6);
    std::vector<std::uint8_t> row(4);
    EXPECT_EQ(reader->readRow(0, row.data()), host_codes::succeeded);
    EXPECT_EQ(reader->readRow(1, row.data()), host_codes::failed);
}

TEST(RowReading, AShortSecondBandReadsNoThirdAndLeavesTheHostBufferAlone) {
    const auto pixels = bytesOf("..RRR..GGG..BBB");
    Image image("NCOLS 3\nNROWS 1\nNBANDS 3\nRECORDSKIPBYTES 2\nBANDROWBYTES 3\nTOTALROWBYTES 15\n", pixels);
    auto reader = image.opened();
    // Makes the second read, that of the middle band, come up short.
    image.file.shortReadAt(2, 1);
    auto row = guarded();
    EXPECT_EQ(reader->readRow(0, row.data()), host_codes::failed);
    // Nothing is interleaved until all three bands are in, so a failed row leaves the host's
    // buffer as it was.
    EXPECT_TRUE(guardsFrom(row, 0));
    EXPECT_EQ(image.calls(),
              (Calls{"seek(0 from start)", "seek(2 from current)", "read(3)", "seek(2 from current)", "read(3)"}));

    // The end of the file inside the third band fails the row as well.
    image.file.content.resize(pixels.size() - 1);
    // Asking for row 0 seeks back to the start, so the earlier failure does not shift this
    // attempt.
    EXPECT_EQ(reader->readRow(0, row.data()), host_codes::failed);
    EXPECT_TRUE(guardsFrom(row, 0));
    image.file.content = pixels;
    // A failed row does not spoil the reader: once the bytes are back, row 0 reads normally
    // without another open.
    ASSERT_EQ(reader->readRow(0, row.data()), host_codes::succeeded);
    EXPECT_EQ(rowOf(row, 9), "RGBRGBRGB");
}

// The host's buffer for a single-band row is (ncols * nbits + 7) / 8 bytes.
TEST(RowReading, SingleBandRowsStoreNoMoreThanTheRowTheTagsDescribe) {
    // Five four-bit columns are 20 bits: the host allows (20 + 7) / 8 = 3 bytes, but a 4-byte file
    // leaves 2 for each of two rows. The 99-column rows above are rounded up instead, because
    // their file has 100 bytes; the length of the file, not the header, tells the two layouts
    // apart.
    const struct {
        const char* header;
        std::size_t checkedBytes;  // what the size rule demands
        std::size_t fileBytes;     // what two rows take as they are read
        std::size_t hostRow;
        std::size_t stored;
        // Includes the record skip, so it is where the row's pixels start, not the row itself.
        std::size_t firstRowAt;
        std::size_t rowStride;  // bytes of the file that one row takes
        Calls firstRowCalls;
    } cases[] = {
        // Stored rows longer than the host's row: the rest is passed over.
        {"NCOLS 10\nNROWS 2\nTOTALROWBYTES 16\n", 32, 32, 10, 10, 0, 16, {"seek(0 from start)", "read(10)", "seek(6 from current)"}},
        // A default row of 14 counts its 4 skipped bytes: 4 skipped, 10 stored.
        {"NCOLS 10\nNROWS 2\nRECORDSKIPBYTES 4\n", 28, 28, 10, 10, 4, 14, {"seek(0 from start)", "seek(4 from current)", "read(10)"}},
        // Stored rows shorter than the host's row: only the stored row.
        {"NCOLS 5\nNROWS 2\nNBITS 4\n", 4, 4, 3, 2, 0, 2, {"seek(0 from start)", "read(2)"}},
        {"NCOLS 10\nNROWS 2\nNBITS 1\n", 2, 2, 2, 1, 0, 1, {"seek(0 from start)", "read(1)"}},
        {"NCOLS 3\nNROWS 2\nNBITS 16\n", 12, 12, 6, 6, 0, 6, {"seek(0 from start)", "read(6)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        Image image(c.header, countingBytes(c.checkedBytes));
        // The record is taken while the first content is in place. The reader is then built from
        // it over the new pixels, without a second check.
        const HeaderRecord record = image.checkedRecord();
        const auto pixels = countingBytes(c.fileBytes, 1);
        image.file.setContent(pixels);
        auto reader = image.withRecord(record);
        ASSERT_EQ(reader->open(0), host_codes::succeeded);
        std::int32_t ncols = 0, nbits = 0;
        ASSERT_EQ(reader->getTag(image_tags::imageWidth, &ncols), host_codes::succeeded);
        ASSERT_EQ(reader->getTag(image_tags::bitsPerSample, &nbits), host_codes::succeeded);
        // Works out the buffer size as a host would, from the two tags alone: 3 columns of 16 bits
        // give 55 / 8 = 6 bytes.
        ASSERT_EQ(static_cast<std::size_t>(ncols * nbits + 7) / 8, c.hostRow);

        // Leaves the calls made by open out of the list compared with firstRowCalls.
        image.mark();
        auto row = guarded();
        ASSERT_EQ(reader->readRow(0, row.data()), host_codes::succeeded);
        EXPECT_EQ(image.calls(), c.firstRowCalls);
        EXPECT_EQ(slice(row, 0, c.stored), slice(pixels, c.firstRowAt, c.stored));
        // Where a stored row is shorter than the host's, the last host byte must keep its guard: 2
        // of 3 bytes are written in the five-column case.
        EXPECT_TRUE(guardsFrom(row, c.stored));
        // Fresh guards, so that bytes left from row 0 cannot hide a missing or overlong write of
        // row 1.
        row = guarded();
        ASSERT_EQ(reader->readRow(1, row.data()), host_codes::succeeded);
        // Second case: 4 + 14 = 18 is where the pixels of row 1 begin.
        EXPECT_EQ(slice(row, 0, c.stored), slice(pixels, c.firstRowAt + c.rowStride, c.stored));
        EXPECT_TRUE(guardsFrom(row, c.stored));
    }
}

// Two kinds of reader are covered: those whose open failed or never happened, and those that
// opened with a band count other than 1 or 3. The second kind reports success from open, so
// readRow has to refuse by itself.
TEST(RowReading, AReaderWithoutAGoodOpenOrWithoutRowLayoutCallsNothing) {
    const struct {
        const char* name;
        const char* header;
        std::size_t bytes;
        // Kept apart from the next column because the host file can open while the reader's open
        // still fails, as with BAND_RGB 2.
        int openResult;  // the HostFile's; kNotOpened: the reader is not opened
        int opens;
    } cases[] = {
        {"never opened", "NCOLS 2\nNROWS 1\n", 2, kNotOpened, host_codes::failed},
        {"the host file did not open", "NCOLS 2\nNROWS 1\n", 2, host_codes::failed, host_codes::failed},
        {"three bands never opened", "NCOLS 2\nNROWS 1\nNBANDS 3\n", 6, kNotOpened, host_codes::failed},
        {"an unknown band order", "NCOLS 2\nNROWS 1\nNBANDS 3\nBAND_RGB 2\n", 6, host_codes::succeeded, host_codes::failed},
        {"two bands", "NCOLS 2\nNROWS 1\nNBANDS 2\n", 4, host_codes::succeeded, host_codes::succeeded},
        {"no bands", "NCOLS 2\nNROWS 1\nNBANDS 0\nTOTALROWBYTES 2\n", 2, host_codes::succeeded, host_codes::succeeded},
        {"four bands", "NCOLS 2\nNROWS 1\nNBANDS 4\n", 8, host_codes::succeeded, host_codes::succeeded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(c.header, countingBytes(c.bytes));
        auto reader = image.recognised();
        if (c.openResult != kNotOpened) {
            image.file.openResult = c.openResult;
            EXPECT_EQ(reader->open(0), c.opens);
        }
        image.mark();
        auto row = guarded();
        EXPECT_EQ(reader->readRow(0, row.data()), host_codes::failed);
        // Row 1 is tried as well because it would skip the opening seek and go straight to a read,
        // a different path from row 0.
        EXPECT_EQ(reader->readRow(1, row.data()), host_codes::failed);
        EXPECT_TRUE(image.calls().empty());
        EXPECT_TRUE(guardsFrom(row, 0));
    }
}

TEST(RowReading, TheHostFilesExceptionsReachTheHost) {
    Image image("NCOLS 4\nNROWS 1\nNBANDS 3\n", countingBytes(12));
    auto reader = image.opened();
    // The first seek throws, so the first readRow ends before any read. The second call gets past
    // its seek and the first band and meets the other exception at the second band.
    image.file.failAt("seek", 1, [] { throw CFileException(); });
    image.file.failAt("read", 2, [] { throw CMemoryException(); });
    auto row = guarded();
    EXPECT_THROW(reader->readRow(0, row.data()), CFileException);
    EXPECT_THROW(reader->readRow(0, row.data()), CMemoryException);
    // Both exceptions strike before the interleave, so the host's buffer still holds nothing but
    // guards.
    EXPECT_TRUE(guardsFrom(row, 0));
}

} // namespace
} // namespace reader_test
