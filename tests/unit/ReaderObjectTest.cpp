// The reader object: what createReader copies, the relays, destruction.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "ReaderFixture.h"
#include "host/Exceptions.h"
#include "host/HostCodes.h"

namespace reader_test {
namespace {

// The reader is made between two checks on the same analyzer. A reader that looked at the
// analyzer's record, rather than holding its own copy, would report the 3 columns of the second
// image here.
TEST(ReaderObject, CarriesTheCheckedRecordAndHeaderPathAndIgnoresLaterChecks) {
    // 10 columns with 4 skipped bytes ahead of each band row: band rows of 14.
    Image first("NCOLS 10\nNROWS 5\nNBANDS 3\nSKIPBYTES 2\nRECORDSKIPBYTES 4\n", countingBytes(2 + 5 * 42));
    GeoSpotAnalyzer analyzer;
    ASSERT_EQ(analyzer.identify(&first.file, nullptr), host_codes::recognised);
    std::unique_ptr<FileReader> made(analyzer.createReader(&first.file));
    ASSERT_NE(made, nullptr);
    // The cast is unchecked, so it relies on createReader handing out a GeoSpotReader.
    const auto& reader = static_cast<const GeoSpotReader&>(*made);
    // Taken as a copy before the second check, because the analyzer's own record changes with the
    // next identify.
    const HeaderRecord checked = analyzer.currentRecord();

    Image second("NCOLS 3\nNROWS 1\n", countingBytes(3));
    ASSERT_EQ(analyzer.identify(&second.file, nullptr), host_codes::recognised);
    ASSERT_EQ(analyzer.currentRecord().ncols, 3);

    EXPECT_EQ(reader.currentHeaderPath(), first.headerPath.c_str());
    const HeaderRecord& r = reader.currentRecord();
    EXPECT_EQ(r.ncols, 10);
    EXPECT_EQ(r.nrows, 5);
    EXPECT_EQ(r.nbits, 8);
    EXPECT_EQ(r.nbands, 3);
    EXPECT_EQ(r.bandRowBytes, 14);
    // 3 band rows × 14 bytes = 42, which is why the image holds 2 + 5 × 42 = 212 bytes.
    EXPECT_EQ(r.totalRowBytes, 42);
    EXPECT_EQ(r.skipBytes, 2);
    EXPECT_EQ(r.recordSkipBytes, 4);
    EXPECT_EQ(std::memcmp(r.palette, checked.palette, sizeof r.palette), 0);
}

// createReader does not ask for a successful check first: the record keeps what was parsed before
// the check gave up, here NCOLS.
TEST(ReaderObject, IsMadeAfterAFailedCheckWithWhatThatCheckWrote) {
    Image image("NCOLS 17\n");  // no NROWS: never recognised
    GeoSpotAnalyzer analyzer;
    ASSERT_EQ(analyzer.identify(&image.file, nullptr), host_codes::notRecognised);
    std::unique_ptr<FileReader> made(analyzer.createReader(&image.file));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<const GeoSpotReader&>(*made).currentRecord().ncols, 17);
}

TEST(ReaderObject, RelaysPassArgumentsAndResultsThroughUnchanged) {
    Image image("NCOLS 1\nNROWS 1\n", {0});
    std::unique_ptr<FileReader> reader = image.recognised();
    // The expected call list holds just the relay calls, so recording has to start after the
    // check's own reads.
    image.mark();
    int data = 0;
    image.file.opAResult = -9;
    image.file.opBResult = 0;  // not the interface's own 1
    image.file.opCResult = 77;
    EXPECT_EQ(reader->relayA(31, &data), -9);
    EXPECT_EQ(image.file.lastOpARequest, 31);
    // Compares the address, not the value behind it: the relay must hand on the caller's pointer
    // itself.
    EXPECT_EQ(image.file.lastOpAData, &data);
    EXPECT_EQ(reader->relayB(), 0);
    image.file.opBResult = 5;
    EXPECT_EQ(reader->relayB(), 5);
    EXPECT_EQ(reader->relayC(), 77);
    EXPECT_EQ(image.calls(), (std::vector<std::string>{"hostOpA", "hostOpB", "hostOpB", "hostOpC"}));
}

TEST(ReaderObject, RelaysLetTheHostsExceptionsThrough) {
    Image image("NCOLS 1\nNROWS 1\n", {0});
    std::unique_ptr<FileReader> reader = image.recognised();
    image.file.failAt("hostOpB", 1, [] { throw CFileException(); });
    EXPECT_THROW(reader->relayB(), CFileException);
}

TEST(ReaderObject, DeletionCallsNothingOnTheHostFileOpenedOrNot) {
    Image single("NCOLS 2\nNROWS 1\n", {0, 0});
    // Recognised but not opened, so this reader goes away without ever having had band buffers;
    // the second half covers one that has them.
    std::unique_ptr<FileReader> neverOpened = single.recognised();
    single.mark();
    neverOpened.reset();
    EXPECT_TRUE(single.calls().empty());

    Image bands("NCOLS 2\nNROWS 1\nNBANDS 3\n", countingBytes(6));
    std::unique_ptr<FileReader> withBuffers = bands.opened();
    withBuffers.reset();
    EXPECT_TRUE(bands.calls().empty());  // the HostFile is not closed by the module
}

// Band buffers big enough to stand out in the process's address space.
HeaderRecord wideThreeBandRecord() {
    // Value-initialised, so the skips, palette and resolutions are zero and only the layout below
    // matters.
    HeaderRecord r{};
    // 4,194,304 columns of one byte make 4 MiB per band row, 12 MiB for three bands. Handing the
    // record in directly spares the test a pixel file of that size.
    r.ncols = 1 << 22;
    r.nrows = 1;
    r.nbits = 8;
    r.nbands = 3;
    r.bandRowBytes = r.ncols;
    r.totalRowBytes = 3 * r.ncols;
    return r;
}

TEST(ReaderObject, DeletionGivesBackTheBandBuffers) {
    constexpr long long kBuffers = 3LL << 22;
    Image image("NBANDS 3\nBAND_RGB 321\n");
    const long long before = addressSpaceInUse();
    std::unique_ptr<FileReader> reader = image.withRecord(wideThreeBandRecord());
    ASSERT_EQ(reader->open(0), host_codes::succeeded);
    // Not every allocator shows large blocks as growth of the address space. Without that growth
    // the check after the reset would pass whatever happened, so the test is skipped.
    if (addressSpaceInUse() - before < kBuffers) GTEST_SKIP() << "the band buffers do not show in the address space; run under valgrind instead";
    reader.reset();
    // An eighth of 12 MiB is 1.5 MiB: room for small unrelated allocations, yet less than the 4
    // MiB of a single band buffer left behind.
    EXPECT_LT(addressSpaceInUse() - before, kBuffers / 8);
}

TEST(ReaderObject, ASecondOpenGivesBackTheFirstOpensBandBuffers) {
    constexpr long long kBuffers = 3LL << 22;
    Image image("NBANDS 3\n");
    const long long before = addressSpaceInUse();
    std::unique_ptr<FileReader> reader = image.withRecord(wideThreeBandRecord());
    ASSERT_EQ(reader->open(0), host_codes::succeeded);
    const long long afterFirst = addressSpaceInUse();
    if (afterFirst - before < kBuffers) GTEST_SKIP() << "the band buffers do not show in the address space; run under valgrind instead";
    ASSERT_EQ(reader->open(0), host_codes::succeeded);
    // Measured from after the first open, when one set of buffers is already counted. Keeping the
    // old set beside the new one would add about 12 MiB.
    EXPECT_LT(addressSpaceInUse() - afterFirst, kBuffers / 8);
    reader.reset();
    // Measured from before the reader existed, so this covers the buffers of both opens.
    EXPECT_LT(addressSpaceInUse() - before, kBuffers / 8);
}

} // namespace
} // namespace reader_test
