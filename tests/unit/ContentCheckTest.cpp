// Recognition by content: the header beside the pixel file must demand
// exactly the pixel file's length, computed without 32-bit wrap-around.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <future>
#include <ostream>
#include <string>

#include "AllocationHook.h"
#include "MemoryHostFile.h"
#include "RecordingHostFile.h"
#include "TempDir.h"
#include "analyzer/GeoSpotAnalyzer.h"
#include "host/HostCodes.h"
#include "platform/PathParts.h"

namespace {

using geospot::GeoSpotAnalyzer;
using geospot::HeaderRecord;
using host_codes::notRecognised;
using host_codes::recognised;
using testing_support::RecordingHostFile;
using testing_support::TempDir;

// Each test gets a fresh folder, file and analyzer, but repeated identify calls within one test
// share them: the record keeps what earlier headers left, and the file's call log keeps growing.
class ContentCheck : public testing::Test {
protected:
    // identify on a pixel file of pixelLength bytes beside a header holding text.
    int identify(const std::string& text, std::uint32_t pixelLength) {
        dir.write("scene.hdr", text);
        file.lengthValue = pixelLength;
        return analyzer.identify(&file, nullptr);
    }

    // Must be declared before file, whose initialiser calls dir.file; members are built in
    // declaration order.
    TempDir dir;
    RecordingHostFile file{dir.file("scene.bil")};
    GeoSpotAnalyzer analyzer;
};

struct SizeCase {
    const char* name;
    const char* header;
    std::uint32_t length;
    int expected;  // identify's answer
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

// Where a header would be refused, the length given is the one that the
// 32-bit wrapping arithmetic would have accepted.
const SizeCase kSizeCases[] = {
    {"eightBitsOneBand", "NCOLS 10\nNROWS 5\n", 50, recognised},
    {"oneByteTooMany", "NCOLS 10\nNROWS 5\n", 51, notRecognised},
    {"oneByteShort", "NCOLS 10\nNROWS 5\n", 49, notRecognised},
    {"skipBytesLead", "NCOLS 10\nNROWS 5\nSKIPBYTES 1\n", 51, recognised},
    {"threeBands", "NCOLS 10\nNROWS 5\nNBANDS 3\n", 150, recognised},
    {"recordSkipInsideBandRow", "NCOLS 10\nNROWS 5\nRECORDSKIPBYTES 4\n", 70, recognised},
    {"recordSkipNotAlsoLeading", "NCOLS 10\nNROWS 5\nRECORDSKIPBYTES 4\n", 74, notRecognised},
    {"lastLineAlsoGivesSkipBytes", "NCOLS 10\nNROWS 5\nRECORDSKIPBYTES 4", 74, recognised},
    {"lastLineSkipBytesCounts", "NCOLS 10\nNROWS 5\nRECORDSKIPBYTES 4", 70, notRecognised},
    {"fourBits", "NCOLS 10\nNROWS 2\nNBITS 4\n", 10, recognised},
    {"fourBitsRemainderDropped", "NCOLS 3\nNROWS 2\nNBITS 4\n", 2, recognised},
    {"bandRowBytesGiven", "NCOLS 10\nNROWS 5\nBANDROWBYTES 12\n", 60, recognised},
    {"bandRowBytesTimesBands", "NCOLS 10\nNROWS 5\nBANDROWBYTES 12\nNBANDS 3\n", 180, recognised},
    {"totalRowBytesGiven", "NCOLS 10\nNROWS 5\nTOTALROWBYTES 7\n", 35, recognised},
    {"nbitsNotConvertingKeepsDefault", "NCOLS 10\nNROWS 5\nNBITS x\n", 50, recognised},
    {"crLineEnds", "NCOLS 10\r\nNROWS 5\r\nNBANDS 3\r\n", 150, recognised},
    {"zeroByZeroIsEmpty", "NCOLS 0\nNROWS 0\n", 0, recognised},
    // Exact arithmetic.
    {"largestLengthExact", "NCOLS 65535\nNROWS 65537\n", 4294967295u, recognised},
    {"sumPastTheSigned32BitRange", "NCOLS 1\nNROWS 2147483647\nSKIPBYTES 2147483647\n", 4294967294u, recognised},
    {"emptyPixelFileIsNo4GiBImage", "NCOLS 65536\nNROWS 65536\n", 0, notRecognised},
    {"noWrapOntoSkipBytes", "NCOLS 65536\nNROWS 65536\nSKIPBYTES 5\n", 5, notRecognised},
    // Negative counts.
    {"negativeNcols", "NCOLS -10\nNROWS 5\n", 2684354510u, notRecognised},
    {"negativeNrows", "NCOLS 10\nNROWS -5\n", 4294967246u, notRecognised},
    {"negativeNbits", "NCOLS 10\nNROWS 5\nNBITS -8\n", 2684354510u, notRecognised},
    {"negativeNbands", "NCOLS 10\nNROWS 5\nNBANDS -1\n", 4294967246u, notRecognised},
    {"negativeSkipBytes", "NCOLS 10\nNROWS 5\nSKIPBYTES -1\n", 49, notRecognised},
    {"negativeRecordSkipBytes", "NCOLS 10\nNROWS 5\nRECORDSKIPBYTES -4\n", 30, notRecognised},
    {"negativeBandRowBytes", "NCOLS 10\nNROWS 5\nBANDROWBYTES -10\n", 4294967246u, notRecognised},
    {"negativeTotalRowBytes", "NCOLS 10\nNROWS 5\nSKIPBYTES 100\nTOTALROWBYTES -10\n", 50, notRecognised},
    // Negative counts that the given row sizes keep out of the sum are refused too.
    {"negativeNcolsBesideRowBytes", "NCOLS -10\nNROWS 5\nBANDROWBYTES 10\n", 50, notRecognised},
    {"negativeNbitsBesideRowBytes", "NCOLS 10\nNROWS 5\nNBITS -8\nBANDROWBYTES 10\n", 50, notRecognised},
    {"negativeNbandsBesideRowBytes", "NCOLS 10\nNROWS 5\nNBANDS -1\nBANDROWBYTES 10\nTOTALROWBYTES 10\n", 50, notRecognised},
    {"negativeRecordSkipBesideRowBytes", "NCOLS 10\nNROWS 5\nRECORDSKIPBYTES -4\nBANDROWBYTES 10\n", 50, notRecognised},
    {"negativeBandRowBesideTotalRow", "NCOLS 10\nNROWS 5\nBANDROWBYTES -10\nTOTALROWBYTES 10\n", 50, notRecognised},
    // Defaults that stand must fit their 32-bit fields; given values replace them.
    {"bandRowDefaultTooLarge", "NCOLS 2147483647\nNROWS 1\nNBITS 16\n", 536870910, notRecognised},
    {"bandRowDefaultReplaced", "NCOLS 2147483647\nNROWS 1\nNBITS 16\nBANDROWBYTES 10\n", 10, recognised},
    {"bandRowNotConvertingLeavesDefault", "NCOLS 2147483647\nNROWS 1\nNBITS 16\nBANDROWBYTES x\n", 536870910, notRecognised},
    {"bandRowDefaultWithRecordSkipTooLarge", "NCOLS 10\nNROWS 1\nRECORDSKIPBYTES 2147483647\n", 2147483657u, notRecognised},
    {"totalRowDefaultTooLarge", "NCOLS 10\nNROWS 1\nNBANDS 3\nBANDROWBYTES 1000000000\n", 3000000000u, notRecognised},
    {"totalRowDefaultReplaced", "NCOLS 10\nNROWS 1\nNBANDS 3\nBANDROWBYTES 1000000000\nTOTALROWBYTES 5\n", 5, recognised},
    // Defaults past 32 bits whose low 32 bits are a size that fits: 2^32 + 12 and 2^32 + 2 bytes.
    {"bandRowDefaultWrappingToAFittingSize", "NCOLS 1073741827\nNROWS 1\nNBITS 32\n", 12, notRecognised},
    {"totalRowDefaultWrappingToAFittingSize", "NCOLS 1431655766\nNROWS 1\nNBANDS 3\n", 2, notRecognised},
    // Row bits past 32 bits whose bytes fit: the exact bytes, never the wrapped product.
    {"rowBitsPast32BitsExact", "NCOLS 600000000\nNROWS 1\n", 600000000, recognised},
    {"rowBitsPast32BitsNotWrapped", "NCOLS 600000000\nNROWS 1\n", 63129088, notRecognised},
    {"rowBitsOf2To32Exact", "NCOLS 536870912\nNROWS 1\n", 536870912, recognised},
    {"rowBitsOf2To32NotZero", "NCOLS 536870912\nNROWS 1\n", 0, notRecognised},
    {"sixteenBitRowOf2To32Bits", "NCOLS 268435456\nNROWS 1\nNBITS 16\n", 536870912, recognised},
    // Sub-byte rows of odd width, stored with the remainder dropped or as a whole byte.
    {"oddWidthRemainderDropped", "NCOLS 99\nNROWS 2\nNBITS 4\n", 98, recognised},
    {"oddWidthWholeBytes", "NCOLS 99\nNROWS 2\nNBITS 4\n", 100, recognised},
    {"oddWidthNeither", "NCOLS 99\nNROWS 2\nNBITS 4\n", 99, notRecognised},
    {"oddWidthThreeBandsWholeBytes", "NCOLS 99\nNROWS 2\nNBITS 4\nNBANDS 3\n", 300, recognised},
    {"oddWidthThreeBandsDropped", "NCOLS 99\nNROWS 2\nNBITS 4\nNBANDS 3\n", 294, recognised},
    {"oddWidthWholeBytesAfterRecordSkip", "NCOLS 3\nNROWS 2\nNBITS 4\nRECORDSKIPBYTES 2\n", 8, recognised},
    {"oddWidthWholeBytesAfterSkipBytes", "NCOLS 3\nNROWS 2\nNBITS 1\nSKIPBYTES 5\n", 7, recognised},
    {"evenWidthHasNoWholeByteAlternative", "NCOLS 10\nNROWS 2\nNBITS 4\n", 12, notRecognised},
    {"givenBandRowHasNoAlternative", "NCOLS 99\nNROWS 2\nNBITS 4\nBANDROWBYTES 49\n", 100, notRecognised},
    {"givenTotalRowHasNoAlternative", "NCOLS 99\nNROWS 2\nNBITS 4\nTOTALROWBYTES 49\n", 100, notRecognised},
    {"wholeByteBandRowMustFit", "NCOLS 9\nNROWS 1\nNBITS 1\nRECORDSKIPBYTES 2147483646\n", 2147483648u, notRecognised},
    {"droppedRemainderAtTheLimit", "NCOLS 9\nNROWS 1\nNBITS 1\nRECORDSKIPBYTES 2147483646\n", 2147483647u, recognised},
    {"wholeByteTotalRowMustFit", "NCOLS 9\nNROWS 1\nNBITS 1\nNBANDS 3\nRECORDSKIPBYTES 715827881\n", 2147483649u, notRecognised},
};

// The demanded length is skipBytes + nrows * totalRowBytes. Unless given, totalRowBytes is nbands
// * bandRowBytes, and bandRowBytes is recordSkipBytes + ncols * nbits / 8. In threeBands that is
// 10 * 3 * 5 = 150; in recordSkipInsideBandRow it is (4 + 10) * 5 = 70. When the row bits do not
// fill whole bytes, the size with the remainder dropped and the one rounded up are both accepted:
// 99 * 4 = 396 bits give 49 or 50 bytes, so two rows take 98 or 100.
class SizeRule : public ContentCheck, public testing::WithParamInterface<SizeCase> {};

// Two of the wrapped lengths worked out: in negativeNcols, -80 row bits read as unsigned are
// 4294967216, or 536870902 bytes, and five rows give 2684354510. In rowBitsPast32BitsNotWrapped,
// 4800000000 bits wrap to 505032704, or 63129088 bytes.
TEST_P(SizeRule, RecognisesExactlyTheDemandedLength) {
    const SizeCase& c = GetParam();
    // A rounded-up default must fit a signed 32-bit field as well. wholeByteTotalRowMustFit rounds
    // 9 bits up to 2 bytes, so a band row is 2 + 715827881 = 715827883 and three of them are
    // 2147483649, two past the largest value.
    EXPECT_EQ(identify(c.header, c.length), c.expected);
    // Checking both the dropped and the rounded size must not ask the host twice. A header refused
    // early may not ask at all, hence at most.
    EXPECT_LE(file.count("length"), 1);
}

// The case name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Headers, SizeRule, testing::ValuesIn(kSizeCases),
                         [](const testing::TestParamInfo<SizeCase>& param) { return std::string(param.param.name); });

TEST_F(ContentCheck, FillsTheRecordWithValuesAndDefaults) {
    ASSERT_EQ(identify("NCOLS 10\nNROWS 5\nRECORDSKIPBYTES 4\n", 70), host_codes::recognised);
    const HeaderRecord& r = analyzer.currentRecord();
    EXPECT_EQ(r.ncols, 10);
    EXPECT_EQ(r.nrows, 5);
    EXPECT_EQ(r.nbits, 8);
    EXPECT_EQ(r.nbands, 1);
    EXPECT_EQ(r.skipBytes, 0);
    EXPECT_EQ(r.recordSkipBytes, 4);
    EXPECT_EQ(r.bandRowBytes, 14);
    EXPECT_EQ(r.totalRowBytes, 14);

    // With no line end after it, the last line also answers the search for SKIPBYTES, whose name
    // it contains, so 4 leading bytes join the 70.
    ASSERT_EQ(identify("NCOLS 10\nNROWS 5\nRECORDSKIPBYTES 4", 74), host_codes::recognised);
    EXPECT_EQ(analyzer.currentRecord().skipBytes, 4);
    EXPECT_STREQ(analyzer.currentHeaderPath().c_str(), dir.file("scene.hdr").c_str());
}

// The row sizes stored are those of the size that matched.
TEST_F(ContentCheck, StoresTheExactRowSizesOfTheMatchingLayout) {
    // In the fourth case 396 bits round up to 50 bytes, plus 1 is 51 per band row, 153 for three
    // bands and 306 for two rows; with the remainder dropped it would be 300. The stored row sizes
    // tell which of the two layouts matched.
    const struct {
        const char* header;
        std::uint32_t length;
        std::int32_t bandRowBytes;
        std::int32_t totalRowBytes;
    } cases[] = {
        {"NCOLS 600000000\nNROWS 1\n", 600000000, 600000000, 600000000},
        {"NCOLS 99\nNROWS 2\nNBITS 4\n", 98, 49, 49},
        {"NCOLS 99\nNROWS 2\nNBITS 4\n", 100, 50, 50},
        {"NCOLS 99\nNROWS 2\nNBITS 4\nNBANDS 3\nRECORDSKIPBYTES 1\n", 306, 51, 153},
        // No rows: both sizes match, and the dropped remainder holds.
        {"NCOLS 99\nNROWS 0\nNBITS 4\n", 0, 49, 49},
        {"NCOLS 99\nNROWS 0\nNBITS 4\nNBANDS 3\n", 0, 49, 147},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " with " + std::to_string(c.length) + " bytes");
        ASSERT_EQ(identify(c.header, c.length), host_codes::recognised);
        EXPECT_EQ(analyzer.currentRecord().bandRowBytes, c.bandRowBytes);
        EXPECT_EQ(analyzer.currentRecord().totalRowBytes, c.totalRowBytes);
    }
}

TEST_F(ContentCheck, EachDefaultIsSetAgainBeforeItsLookup) {
    ASSERT_EQ(identify("NCOLS 10\nNROWS 5\nNBITS 16\nNBANDS 3\nSKIPBYTES 7\n", 7 + 5 * 60), host_codes::recognised);
    // The next header gives none of them: the defaults come back.
    ASSERT_EQ(identify("NCOLS 10\nNROWS 5\n", 50), host_codes::recognised);
    const HeaderRecord& r = analyzer.currentRecord();
    EXPECT_EQ(r.nbits, 8);
    EXPECT_EQ(r.nbands, 1);
    EXPECT_EQ(r.skipBytes, 0);
}

TEST_F(ContentCheck, NcolsThatDoesNotConvertKeepsWhatTheRecordHeld) {
    ASSERT_EQ(identify("NCOLS 10\nNROWS 5\n", 50), host_codes::recognised);
    // ncols has no default to fall back on: the 10 from the header before stays, and 10 * 5 still
    // matches 50. This works because both calls use the same analyzer.
    EXPECT_EQ(identify("NCOLS x\nNROWS 5\n", 50), host_codes::recognised);
    EXPECT_EQ(analyzer.currentRecord().ncols, 10);
}

TEST_F(ContentCheck, WithoutNrowsNeverRecognisedAndLengthNotAsked) {
    // Zero would be the right size for no rows, 10 for one row and 50 for five, so no assumed
    // count may rescue the header.
    for (std::uint32_t length : {0u, 10u, 50u}) {
        EXPECT_EQ(identify("NCOLS 10\nNBITS 8\n", length), host_codes::notRecognised);
    }
    // The column count was stored before the missing row count ended the check.
    EXPECT_EQ(analyzer.currentRecord().ncols, 10);
    EXPECT_EQ(file.count("length"), 0);
}

TEST_F(ContentCheck, WithoutNcolsNeverRecognised) {
    // A length of 0 would match if the missing count were taken as zero columns.
    EXPECT_EQ(identify("NROWS 5\n", 0), host_codes::notRecognised);
    EXPECT_EQ(identify("NROWS 5\n", 50), host_codes::notRecognised);
    EXPECT_EQ(file.count("length"), 0);
}

// A header of exactly `size` bytes: the two counts, then filler.
std::string headerOfSize(std::size_t size) {
    std::string text = "NCOLS 10\nNROWS 5\n";
    // The two lines take 17 bytes and the final line end one, so size must be at least 18 or the
    // subtraction wraps around. For 1048576 the filler is 1048558 characters.
    text += std::string(size - text.size() - 1, 'x');
    text += '\n';
    return text;
}

TEST_F(ContentCheck, HeaderOfOneMebibyteIsRead) {
    EXPECT_EQ(identify(headerOfSize(1048576), 50), host_codes::recognised);
}

TEST_F(ContentCheck, HeaderOneByteLongerIsRejectedUnread) {
    EXPECT_EQ(identify(headerOfSize(1048577), 50), host_codes::notRecognised);
    // The header does hold NCOLS 10; a record still at zero shows that its text was not parsed.
    EXPECT_EQ(analyzer.currentRecord().ncols, 0);
    EXPECT_EQ(file.count("length"), 0);
}

TEST_F(ContentCheck, EmptyHeaderIsRejected) {
    EXPECT_EQ(identify("", 0), host_codes::notRecognised);
    EXPECT_EQ(file.count("length"), 0);
}

TEST_F(ContentCheck, MissingHeaderLeavesTheRecordAsItWas) {
    // The counts given here differ from the defaults, so resetting them would show in the
    // comparison below.
    ASSERT_EQ(identify("NCOLS 7\nNROWS 3\nNBITS 16\nNBANDS 3\nSKIPBYTES 2\n", 2 + 3 * 42), host_codes::recognised);
    const HeaderRecord before = analyzer.currentRecord();
    std::filesystem::remove(dir.file("scene.hdr"));
    file.pathText = dir.file("other.bil");

    EXPECT_EQ(analyzer.identify(&file, nullptr), host_codes::notRecognised);
    EXPECT_EQ(std::memcmp(&before, &analyzer.currentRecord(), sizeof before), 0);
    // The path moves on to the header looked for, though none is there, while the record is left
    // alone: the two can describe different files after a refusal.
    EXPECT_STREQ(analyzer.currentHeaderPath().c_str(), dir.file("other.hdr").c_str());
}

TEST_F(ContentCheck, DirectoryInPlaceOfTheHeaderIsRefused) {
    // On POSIX systems a directory can be opened for reading, so a successful open is no proof of
    // a header.
    std::filesystem::create_directory(dir.file("scene.hdr"));
    EXPECT_EQ(analyzer.identify(&file, nullptr), host_codes::notRecognised);
    EXPECT_EQ(file.count("length"), 0);
}

TEST_F(ContentCheck, FifoInPlaceOfTheHeaderIsRefusedWithoutWaiting) {
    const std::string fifo = dir.file("scene.hdr");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer comes. Running identify on its own
    // thread lets the test report that rather than hang.
    auto result = std::async(std::launch::async, [this] { return analyzer.identify(&file, nullptr); });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Give the blocked open its writer so that the test can end.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "identify waits on a FIFO header";
        // The writer stays open until identify has returned. Its non-blocking open gives a
        // negative value when no reader is there, hence the test before close.
        result.wait();
        if (writer >= 0) ::close(writer);
        return;
    }
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(file.count("length"), 0);
}

TEST_F(ContentCheck, HeaderThroughASymbolicLinkIsRead) {
    dir.write("real.hdr", "NCOLS 10\nNROWS 5\n");
    // The link is followed: what counts is the regular file it points to, unlike the directory and
    // the FIFO above.
    std::filesystem::create_symlink(dir.file("real.hdr"), dir.file("scene.hdr"));
    file.lengthValue = 50;
    EXPECT_EQ(analyzer.identify(&file, nullptr), host_codes::recognised);
}

TEST_F(ContentCheck, HeaderPathExactlyAsLongAsThePlatformAllowsIsRead) {
    // Folders of 200 characters down to a header whose full path has exactly
    // the platform's room; far past 260, as long paths go here.
    const std::size_t room = platform::kPathRoom - dir.path().size() - 1;
    std::string folders;
    while (room - folders.size() > 200 + 1 + 4) folders += std::string(200, 'd') + "/";
    // Takes up the rest but for the four characters of ".hdr". The loop adds 201 characters while
    // more than 205 remain, so 5 to 205 are left and base has 1 to 201. With a room of 1000, four
    // folders leave 196 and base has 192.
    const std::string base(room - folders.size() - 4, 'n');
    std::filesystem::create_directories(dir.file(folders));
    const std::string header = dir.write(folders + base + ".hdr", "NCOLS 10\nNROWS 5\n");
    ASSERT_EQ(header.size(), platform::kPathRoom);

    file.pathText = dir.file(folders + base + ".bil");
    file.lengthValue = 50;
    EXPECT_EQ(analyzer.identify(&file, nullptr), host_codes::recognised);
    EXPECT_EQ(analyzer.currentHeaderPath().GetLength(), platform::kPathRoom);

    // One character more in the pixel's base name no longer fits.
    file.pathText = dir.file(folders + base + "n.bil");
    EXPECT_EQ(analyzer.identify(&file, nullptr), host_codes::notRecognised);
    // The path that did not fit was dropped before it could replace the stored one.
    EXPECT_STREQ(analyzer.currentHeaderPath().c_str(), header.c_str());
}

TEST(ContentCheckAllocation, EveryAllocationFailureGivesZeroAndLeaksNothing) {
    TempDir dir;
    dir.write("scene.hdr", "NCOLS 10\nNROWS 5\n");
    testing_support::MemoryHostFile file(dir.file("scene.bil"), 50);

    bool reachedTheEnd = false;
    int failures = 0;
    // Fails the first allocation inside identify, then the second, and so on, until a run finishes
    // with no failure forced. The bound of 100 stops the loop if that does not happen.
    for (long long nth = 1; nth < 100 && !reachedTheEnd; ++nth) {
        const long long before = testing_support::liveAllocations();
        {
            // A new analyzer for each round; it is destroyed at the end of this block, before the
            // live count is compared, so whatever is still counted then was leaked.
            GeoSpotAnalyzer analyzer;
            int result = -1;
            bool fired = false;
            {
                // Confined to the call, so the checks below can allocate freely; fired must be
                // read before the object goes.
                testing_support::FailingAllocation failing(nth);
                result = analyzer.identify(&file, nullptr);
                fired = failing.fired();
            }
            if (fired) {
                ++failures;
                EXPECT_EQ(result, notRecognised) << "allocation " << nth;
            } else {
                // Shows that the zeros came from the failures and not from a header that did not
                // match.
                EXPECT_EQ(result, recognised);
                reachedTheEnd = true;
            }
        }
        EXPECT_EQ(testing_support::liveAllocations(), before) << "allocation " << nth;
    }
    EXPECT_TRUE(reachedTheEnd);
    EXPECT_GE(failures, 2);  // the header path and the header text at least
}

} // namespace
