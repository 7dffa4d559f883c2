// The analyzer: descriptors, recognition by name, the call rules on the
// host's file, exceptions, and the analyzer's own state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "AllocationHook.h"
#include "MemoryHostFile.h"
#include "RecordingHostFile.h"
#include "TempDir.h"
#include "analyzer/GeoSpotAnalyzer.h"
#include "host/Exceptions.h"
#include "host/HostCodes.h"
#include "platform/PathParts.h"

namespace {

using geospot::GeoSpotAnalyzer;
using geospot::HeaderRecord;
using host_codes::notRecognised;
using host_codes::recognised;
using testing_support::RecordingHostFile;
using testing_support::TempDir;

// Compares raw bytes, so any padding in the record must be zero too, not just the fields.
bool isZero(const HeaderRecord& r) {
    const HeaderRecord zero{};
    return std::memcmp(&r, &zero, sizeof r) == 0;
}

TEST(AnalyzerDescriptors, StaticTextsOfTheFormat) {
    GeoSpotAnalyzer analyzer;
    FileAnalyzer& a = analyzer;
    EXPECT_STREQ(a.formatName(), "GeoSPOT");
    EXPECT_STREQ(a.formatDescription(), a.formatName());
    // The two texts are equal but must sit at different addresses; the casts make this a
    // comparison of pointers, not of characters.
    EXPECT_NE(static_cast<const void*>(a.formatDescription()), static_cast<const void*>(a.formatName()));
    ASSERT_NE(a.vendorName(), nullptr);
    EXPECT_GT(std::strlen(a.vendorName()), 0u);
    ASSERT_NE(a.copyrightNotice(), nullptr);
    EXPECT_GT(std::strlen(a.copyrightNotice()), 0u);
    const char* const* extensions = a.extensionList();
    ASSERT_NE(extensions, nullptr);
    EXPECT_STREQ(extensions[0], "bil");
    EXPECT_EQ(extensions[1], nullptr);

    // Static: the same texts from another analyzer, after this one is gone.
    const char* name = a.formatName();
    auto other = std::make_unique<GeoSpotAnalyzer>();
    // Compares addresses: both analyzers must hand out the same storage, not merely equal text.
    EXPECT_EQ(other->formatName(), name);
    EXPECT_EQ(other->extensionList(), extensions);
}

// An analyzer whose last content check recognised a file.
class AnalyzerState : public testing::Test {
protected:
    // 10 columns, 5 rows and 3 bands at one byte each make the 150 bytes given. A failed ASSERT
    // here keeps the test body from running, so the tests can rely on a filled path and record.
    void SetUp() override {
        dir.write("scene.hdr", "NCOLS 10\nNROWS 5\nNBANDS 3\n");
        RecordingHostFile scene(dir.file("scene.bil"), 150);
        ASSERT_EQ(analyzer.identify(&scene, nullptr), host_codes::recognised);
        // Both are copies, so the snapshot stays as it is when a later identify changes the
        // analyzer.
        pathBefore = analyzer.currentHeaderPath().c_str();
        recordBefore = analyzer.currentRecord();
    }

    void expectStateUnchanged() const {
        EXPECT_EQ(std::string(analyzer.currentHeaderPath().c_str()), pathBefore);
        EXPECT_EQ(std::memcmp(&recordBefore, &analyzer.currentRecord(), sizeof recordBefore), 0);
    }

    TempDir dir;
    GeoSpotAnalyzer analyzer;
    std::string pathBefore;
    HeaderRecord recordBefore{};
};

struct NameCase {
    const char* requested;
    int expected;
};

// A requested name is compared whole, with case and spaces, and decides the answer without the
// file: its log stays empty even for the matching name.
TEST_F(AnalyzerState, NameCheckComparesExactlyAndTouchesNothing) {
    const NameCase cases[] = {
        {"GeoSPOT", recognised},     {"geospot", notRecognised},  {"GEOSPOT", notRecognised},
        {"GeoSPOT ", notRecognised}, {" GeoSPOT", notRecognised}, {"GeoSPO", notRecognised},
        {"GeoSPOTX", notRecognised}, {"", notRecognised},
    };
    for (const auto& c : cases) {
        RecordingHostFile file(dir.file("scene.bil"), 150);
        EXPECT_EQ(analyzer.identify(&file, c.requested), c.expected) << '"' << c.requested << '"';
        EXPECT_TRUE(file.log.empty()) << '"' << c.requested << '"';
    }
    // A null file shows that the name alone decides; the content check would need the file's path.
    EXPECT_EQ(analyzer.identify(nullptr, "GeoSPOT"), host_codes::recognised);
    expectStateUnchanged();
}

TEST_F(AnalyzerState, ExceptionFromPathReachesTheHostAndChangesNothing) {
    RecordingHostFile file(dir.file("other.bil"), 0);
    file.failAt("path", 1, [] { throw CFileException(CFileException::generic); });
    EXPECT_THROW(analyzer.identify(&file, nullptr), CFileException);
    // The number is 2 because this file has already had one path call, from the identify above.
    file.failAt("path", 2, [] { throw std::runtime_error("host"); });
    EXPECT_THROW(analyzer.identify(&file, nullptr), std::runtime_error);
    EXPECT_EQ(file.count("length"), 0);
    expectStateUnchanged();
}

TEST_F(AnalyzerState, PathTooLongForTheRoomGivesZeroAndChangesNothing) {
    // The base name alone takes up kPathRoom; "/x/" and the four characters of the extension put
    // the header path seven over.
    const std::string pixel = "/x/" + std::string(platform::kPathRoom, 'n') + ".bil";
    RecordingHostFile file(pixel, 150);
    EXPECT_EQ(analyzer.identify(&file, nullptr), host_codes::notRecognised);
    EXPECT_EQ(file.log, std::vector<std::string>{"path"});
    expectStateUnchanged();
}

TEST_F(AnalyzerState, NoMemoryForTheHeaderPathGivesZeroAndChangesNothing) {
    // 4 by 4 one-byte pixels match the 16 bytes given, so this file would be recognised but for
    // the failed allocation. A RecordingHostFile would have to grow its log during the call and
    // could take the failure itself.
    dir.write("other.hdr", "NCOLS 4\nNROWS 4\n");
    testing_support::MemoryHostFile file(dir.file("other.bil"), 16);
    {
        // The scope ends the forced failure before expectStateUnchanged builds a string of its
        // own.
        testing_support::FailingAllocation failing(1);
        EXPECT_EQ(analyzer.identify(&file, nullptr), host_codes::notRecognised);
        // Without this check a zero for some other reason would pass as the out-of-memory case.
        EXPECT_TRUE(failing.fired());
    }
    expectStateUnchanged();
}

TEST_F(AnalyzerState, NullPathGivesZero) {
    struct NullPath : HostFile {
        const char* path() override { return nullptr; }
    } file;
    EXPECT_EQ(analyzer.identify(&file, nullptr), host_codes::notRecognised);
    expectStateUnchanged();
}

TEST_F(AnalyzerState, TwoAnalyzersShareNothing) {
    // The second analyzer reads a different header while the first still holds 10 by 5 by 3, so
    // state kept in a static would show up in one of them.
    GeoSpotAnalyzer second;
    dir.write("two.hdr", "NCOLS 4\nNROWS 4\n");
    RecordingHostFile two(dir.file("two.bil"), 16);
    ASSERT_EQ(second.identify(&two, nullptr), host_codes::recognised);
    EXPECT_STREQ(second.currentHeaderPath().c_str(), dir.file("two.hdr").c_str());
    EXPECT_EQ(second.currentRecord().ncols, 4);
    expectStateUnchanged();

    // Built after two others have filled their state, and must still start empty.
    GeoSpotAnalyzer fresh;
    EXPECT_TRUE(fresh.currentHeaderPath().IsEmpty());
    EXPECT_TRUE(isZero(fresh.currentRecord()));
}

// Starts each test with an analyzer that has identified nothing yet, unlike AnalyzerState.
class CallRules : public testing::Test {
protected:
    TempDir dir;
    GeoSpotAnalyzer analyzer;
};

// The path comes first because it leads to the header; the length matters once the header has
// given a size to compare it with.
TEST_F(CallRules, PathFirstThenLengthOnce) {
    dir.write("scene.hdr", "NCOLS 10\nNROWS 5\n");
    RecordingHostFile file(dir.file("scene.bil"), 50);
    EXPECT_EQ(analyzer.identify(&file, nullptr), host_codes::recognised);
    EXPECT_EQ(file.log, (std::vector<std::string>{"path", "length"}));
}

TEST_F(CallRules, LengthNotAskedWhenTheHeaderCannotDecide) {
    // No row count, no column count, and nothing at all; each is refused before there is a size to
    // compare.
    const char* headers[] = {"NCOLS 10\n", "NROWS 5\n", ""};
    for (const char* header : headers) {
        dir.write("scene.hdr", header);
        RecordingHostFile file(dir.file("scene.bil"), 50);
        EXPECT_EQ(analyzer.identify(&file, nullptr), host_codes::notRecognised) << header;
        EXPECT_EQ(file.log, std::vector<std::string>{"path"}) << header;
    }
    // No header was written beside this one.
    RecordingHostFile missing(dir.file("missing.bil"), 50);
    EXPECT_EQ(analyzer.identify(&missing, nullptr), host_codes::notRecognised);
    EXPECT_EQ(missing.log, std::vector<std::string>{"path"});
}

TEST_F(CallRules, FileAndMemoryExceptionsFromLengthGiveZero) {
    dir.write("scene.hdr", "NCOLS 10\nNROWS 5\n");
    const std::function<void()> throwers[] = {
        [] { throw CFileException(CFileException::endOfFile); },
        [] { throw CMemoryException(); },
    };
    for (const auto& thrower : throwers) {
        RecordingHostFile file(dir.file("scene.bil"), 50);
        file.failAt("length", 1, thrower);
        EXPECT_EQ(analyzer.identify(&file, nullptr), host_codes::notRecognised);
        EXPECT_EQ(file.log, (std::vector<std::string>{"path", "length"}));
        // The check ran as far as the length: path and record are those of this header.
        EXPECT_STREQ(analyzer.currentHeaderPath().c_str(), dir.file("scene.hdr").c_str());
        // 10 columns of 8 bits by default are 10 bytes, times the default single band.
        EXPECT_EQ(analyzer.currentRecord().totalRowBytes, 10);
    }
}

TEST_F(CallRules, OtherExceptionsFromLengthReachTheHost) {
    dir.write("scene.hdr", "NCOLS 10\nNROWS 5\n");
    RecordingHostFile file(dir.file("scene.bil"), 50);
    file.failAt("length", 1, [] { throw std::runtime_error("host"); });
    EXPECT_THROW(analyzer.identify(&file, nullptr), std::runtime_error);
    // The language's out-of-memory exception is not the class library's.
    RecordingHostFile exhausted(dir.file("scene.bil"), 50);
    exhausted.failAt("length", 1, [] { throw std::bad_alloc(); });
    EXPECT_THROW(analyzer.identify(&exhausted, nullptr), std::bad_alloc);
    // Nothing was left open: the same analyzer recognises the file next time.
    RecordingHostFile again(dir.file("scene.bil"), 50);
    EXPECT_EQ(analyzer.identify(&again, nullptr), host_codes::recognised);
}

TEST(AnalyzerConstruction, RecordIsValueInitialised) {
    // Construct over storage full of garbage: a reader made before any content
    // check must carry zeros.
    alignas(GeoSpotAnalyzer) unsigned char storage[sizeof(GeoSpotAnalyzer)];
    std::memset(storage, 0xA5, sizeof storage);
    void* place = storage;
    asm volatile("" : : "r"(place) : "memory");  // keep the garbage from being optimised away
    auto* analyzer = new (place) GeoSpotAnalyzer();
    EXPECT_TRUE(isZero(analyzer->currentRecord()));
    EXPECT_TRUE(analyzer->currentHeaderPath().IsEmpty());
    // The object lives in a stack buffer, so its destructor is called by hand and no delete
    // follows.
    analyzer->~GeoSpotAnalyzer();
}

TEST(AnalyzerLifetime, DeletingThroughTheInterfaceReleasesTheHeaderPath) {
    TempDir dir;
    dir.write("scene.hdr", "NCOLS 10\nNROWS 5\n");
    testing_support::MemoryHostFile file(dir.file("scene.bil"), 50);
    // Taken after the folder and the file object exist, so their own allocations do not count in
    // the difference.
    const long long before = testing_support::liveAllocations();
    FileAnalyzer* analyzer = new GeoSpotAnalyzer();
    ASSERT_EQ(analyzer->identify(&file, nullptr), host_codes::recognised);
    EXPECT_GT(testing_support::liveAllocations(), before + 1);  // the analyzer and its header path
    // The static type is FileAnalyzer, so releasing the header path here depends on the
    // interface's destructor being virtual.
    delete analyzer;
    EXPECT_EQ(testing_support::liveAllocations(), before);
}

} // namespace
