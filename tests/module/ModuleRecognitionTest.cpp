// Recognition through the loaded module, as a host sees it: the resolved
// exports, ownership of the analyzer, and exceptions crossing the boundary
// between the host program and the module in both directions.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "AllocationHook.h"
#include "MemoryHostFile.h"
#include "LoadedModule.h"
#include "RecordingHostFile.h"
#include "TempDir.h"
#include <geospot/ImageTags.h>
#include <geospot/HostCodes.h>
#include <geospot/Exceptions.h>

namespace {

using testing_support::FailingAllocation;
using testing_support::MemoryHostFile;
using testing_support::LoadedModule;
using testing_support::RecordingHostFile;
using testing_support::TempDir;

// Each test gets its own module and directory. Analyzers and readers are locals of the test body,
// so they are destroyed before these members and the module outlives them.
class ModuleRecognition : public testing::Test {
protected:
    // At the default 8 bits a sample this header describes 10 x 5 x 3 = 150 bytes, the length that
    // the tests below report for a match.
    void SetUp() override { dir.write("scene.hdr", "NCOLS 10\nNROWS 5\nNBANDS 3\n"); }
    // The pixel file itself is never written here. Recognition needs only its path, to find the
    // header beside it, and the length that the host file object reports.
    std::string pixelPath() const { return dir.file("scene.bil"); }

    LoadedModule module;
    TempDir dir;
};

// Without a format name the decision rests on the header and the file length; with one, on the
// name alone.
TEST_F(ModuleRecognition, RecognisesByContentAndByName) {
    std::unique_ptr<FileAnalyzer> analyzer(module.newAnalyzer());
    ASSERT_NE(analyzer, nullptr);
    RecordingHostFile file(pixelPath(), 150);
    EXPECT_EQ(analyzer->identify(&file, nullptr), host_codes::recognised);
    // The exact log also shows what is absent: recognition neither opens the file nor reads from
    // it through the host.
    EXPECT_EQ(file.log, (std::vector<std::string>{"path", "length"}));

    RecordingHostFile wrongSize(pixelPath(), 151);
    EXPECT_EQ(analyzer->identify(&wrongSize, nullptr), host_codes::notRecognised);

    // The length is wrong on purpose. A match despite 151 bytes, with an empty log, shows that a
    // given name settles the answer without touching the file. The comparison is case-sensitive.
    RecordingHostFile untouched(pixelPath(), 151);
    EXPECT_EQ(analyzer->identify(&untouched, "GeoSPOT"), host_codes::recognised);
    EXPECT_EQ(analyzer->identify(&untouched, "geospot"), host_codes::notRecognised);
    EXPECT_TRUE(untouched.log.empty());
}

TEST_F(ModuleRecognition, DeletingThroughTheInterfaceGivesBackTheModulesMemory) {
    // RecordingHostFile would grow its log during the calls and so could disturb the count; this
    // object is also built before the baseline is taken.
    MemoryHostFile file(pixelPath(), 150);
    const long long before = testing_support::liveAllocations();
    FileAnalyzer* analyzer = module.newAnalyzer();
    ASSERT_NE(analyzer, nullptr);
    ASSERT_EQ(analyzer->identify(&file, nullptr), host_codes::recognised);
    // The analyzer and the header path it now holds were taken inside the module.
    EXPECT_GE(testing_support::liveAllocations(), before + 2);
    // A raw pointer is used so that the delete happens exactly here, between the two counts. The
    // count returns to the baseline only if the destructor reached through the interface also
    // releases the header path.
    delete analyzer;
    EXPECT_EQ(testing_support::liveAllocations(), before);
}

TEST_F(ModuleRecognition, AnalyzersAreIndependentAndStartZeroed) {
    std::unique_ptr<FileAnalyzer> checked(module.newAnalyzer());
    std::unique_ptr<FileAnalyzer> fresh(module.newAnalyzer());
    ASSERT_NE(checked, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(checked.get(), fresh.get());
    RecordingHostFile file(pixelPath(), 150);
    ASSERT_EQ(checked->identify(&file, nullptr), host_codes::recognised);

    // A reader carries its analyzer's record: the checked one the header's
    // width, the other one the zeros it was constructed with.
    std::unique_ptr<FileReader> fromChecked(checked->createReader(&file));
    // No identify call came before this one, and no reader is opened: the width is answered
    // straight from the record, so getTag works on both readers.
    std::unique_ptr<FileReader> fromFresh(fresh->createReader(&file));
    ASSERT_NE(fromChecked, nullptr);
    ASSERT_NE(fromFresh, nullptr);
    // The start value -1 matches neither expected width. The second query starts from the 10 left
    // by the first, so the 0 must really have been stored.
    std::int32_t width = -1;
    ASSERT_EQ(fromChecked->getTag(image_tags::imageWidth, &width), host_codes::succeeded);
    EXPECT_EQ(width, 10);
    ASSERT_EQ(fromFresh->getTag(image_tags::imageWidth, &width), host_codes::succeeded);
    EXPECT_EQ(width, 0);
}

// Exception objects made by the host program are recognised by the module's
// handlers: CFileException and CMemoryException from length end the check
// with 0.
TEST_F(ModuleRecognition, HostFileAndMemoryExceptionsAreCaughtInsideTheModule) {
    // The exceptions are thrown by value, and each is raised by the first call of length.
    const std::function<void()> throwers[] = {
        [] { throw CFileException(CFileException::endOfFile); },
        [] { throw CMemoryException(); },
    };
    std::unique_ptr<FileAnalyzer> analyzer(module.newAnalyzer());
    ASSERT_NE(analyzer, nullptr);
    for (const auto& thrower : throwers) {
        RecordingHostFile file(pixelPath(), 150);
        file.failAt("length", 1, thrower);
        EXPECT_EQ(analyzer->identify(&file, nullptr), host_codes::notRecognised);
        // A count of one shows that the failed call is not tried again.
        EXPECT_EQ(file.count("length"), 1);
    }
    // The same analyzer is used once more, so an absorbed exception must not leave it unable to
    // recognise a good file.
    RecordingHostFile healthy(pixelPath(), 150);
    EXPECT_EQ(analyzer->identify(&healthy, nullptr), host_codes::recognised);
}

TEST_F(ModuleRecognition, OtherHostExceptionsPassThroughTheModuleToTheHost) {
    std::unique_ptr<FileAnalyzer> analyzer(module.newAnalyzer());
    ASSERT_NE(analyzer, nullptr);
    RecordingHostFile file(pixelPath(), 150);
    file.failAt("length", 1, [] { throw std::runtime_error("host length"); });
    EXPECT_THROW(analyzer->identify(&file, nullptr), std::runtime_error);
    RecordingHostFile exhausted(pixelPath(), 150);
    // A std::bad_alloc thrown by the host is not treated like CMemoryException: it passes through,
    // although the module's own failed allocations are absorbed, as the last test shows.
    exhausted.failAt("length", 1, [] { throw std::bad_alloc(); });
    EXPECT_THROW(analyzer->identify(&exhausted, nullptr), std::bad_alloc);

    // path is not guarded at all: even a file exception reaches the host, as itself.
    RecordingHostFile noPath(pixelPath(), 150);
    noPath.failAt("path", 1, [] { throw CFileException(CFileException::accessDenied, 13); });
    // EXPECT_THROW would check only the type. Catching by hand lets the cause and the system error
    // number be compared as well.
    try {
        analyzer->identify(&noPath, nullptr);
        ADD_FAILURE() << "the exception from path did not reach the host";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
        EXPECT_EQ(e.m_lOsError, 13);
    }
}

TEST_F(ModuleRecognition, AllocationFailuresInsideTheModuleGiveNullAndZero) {
    {
        // The argument says which allocation fails, counted from 1. The block ends the failure's
        // scope before the next analyzer is made.
        FailingAllocation failing(1);
        EXPECT_EQ(module.newAnalyzer(), nullptr);
        EXPECT_TRUE(failing.fired());
    }
    std::unique_ptr<FileAnalyzer> analyzer(module.newAnalyzer());
    ASSERT_NE(analyzer, nullptr);
    MemoryHostFile file(pixelPath(), 150);
    // Fails the first allocation of identify, then the second. Checking fired each time proves
    // that the call got that far, so a zero for some other reason does not pass unnoticed.
    for (long long nth = 1; nth <= 2; ++nth) {
        FailingAllocation failing(nth);
        EXPECT_EQ(analyzer->identify(&file, nullptr), host_codes::notRecognised) << "allocation " << nth;
        EXPECT_TRUE(failing.fired());
    }
    // With no failure armed the same analyzer succeeds, so the two aborted checks left it usable.
    EXPECT_EQ(analyzer->identify(&file, nullptr), host_codes::recognised);
}

} // namespace
