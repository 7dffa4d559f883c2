// Allocation failure at the first, second, ... allocation of each operation:
// no crash, the documented result, nothing leaked, no descriptor or mapping
// left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "AllocationHook.h"
#include "MemoryHostFile.h"
#include "ProcessResources.h"
#include "TempDir.h"
#include "analyzer/GeoSpotAnalyzer.h"
#include "host/Exceptions.h"
#include "host/HostCodes.h"
#include "host/ModuleExports.h"
#include "reader/GeoSpotReader.h"

using robustness::ProcessResources;
using testing_support::MemoryHostFile;
using testing_support::TempDir;

namespace {

// Each test gives everyAllocation a case that arms a fault at the nth allocation, performs one
// operation, disarms the fault and checks the result against whether it struck. The loop raises n
// until a run meets no fault, so each allocation of the operation fails once. Live allocations and
// process resources are compared around each run, so a case must free what it makes before it
// returns. The fixture supplies images with a .clr palette, with a .pal palette, and with three
// bands and no palette.
constexpr long kMaxAllocations = 200;
long faultsInjected = 0;

// Tells, at the end of the run, how many allocations were made to fail.
class FaultCount : public ::testing::Environment {
public:
    void TearDown() override { std::printf("allocation faults injected: %ld\n", faultsInjected); }
};
// The initializer runs before main, which registers the environment in time. GoogleTest takes
// ownership of the object, so nothing here deletes it.
[[maybe_unused]] const auto* const kFaultCount = ::testing::AddGlobalTestEnvironment(new FaultCount);

// Runs one case with the nth allocation failing, for n = 1, 2, ... until the
// operation runs through without meeting the fault. The case gets n and
// reports whether the fault struck; it checks its own result and frees what
// it made. Returns how many allocations the operation makes.
long everyAllocation(const std::function<bool(long)>& runCase) {
    for (long n = 1; n <= kMaxAllocations; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        const ProcessResources before = ProcessResources::take();
        // Read after the resource snapshot, so memory held by that snapshot is already part of the
        // baseline.
        const long long live = testing_support::liveAllocations();
        const bool struck = runCase(n);
        if (struck) ++faultsInjected;
        EXPECT_EQ(testing_support::liveAllocations(), live) << "allocations leaked";
        EXPECT_EQ(robustness::differences(before, ProcessResources::take()), "");
        // An operation with two allocations is struck at n = 1 and n = 2 and runs through at n =
        // 3, which returns 2. A failed check also ends the loop, to avoid repeating the same
        // report for later n; the returned count is then too low to mean anything.
        if (::testing::Test::HasFailure() || !struck) return n - 1;
    }
    // Reached only when the fault still struck at the last n. The bound keeps an operation that
    // goes on allocating from running the loop forever.
    ADD_FAILURE() << "more than " << kMaxAllocations << " allocations";
    return kMaxAllocations;
}

// Any other exception type passes through and fails the test by itself. The call is taken as a
// std::function, and building one may allocate, so callers must have it ready before they arm a
// fault.
bool memoryException(const std::function<void()>& call) {
    try {
        call();
    } catch (const CMemoryException&) {
        return true;
    }
    return false;
}

class AllocFault : public ::testing::Test {
protected:
    // Pixel sizes must fit the headers: 4 columns by 2 rows take 8 bytes with one band and 24 with
    // three.
    void SetUp() override {
        dir.write("grey.hdr", "NCOLS 4\nNROWS 2\nMAPUNITS meters\nXDIM 2\nYDIM 2\n");
        std::string palette = "! map\n";
        // Each of the 256 entries has the components 1 2 3, so entry 9 is the line "9 1 2 3".
        // LoadPaletteAnswersFalse relies on these values.
        for (int i = 0; i < 256; ++i) palette += std::to_string(i) + " 1 2 3\n";
        dir.write("grey.clr", palette);
        dir.write("only.hdr", "NCOLS 4\nNROWS 2\n");
        dir.write("only.pal", palette);
        dir.write("rgb.hdr", "NCOLS 4\nNROWS 2\nNBANDS 3\nBAND_RGB 321\nMAPUNITS feet\nXDIM 1\nYDIM 1\n");
        grey = pixelFile("grey.bil", 8);
        onlyPal = pixelFile("only.bil", 8);
        rgb = pixelFile("rgb.bil", 24);
    }

    // The same bytes go to disk and into the in-memory host file, whose path lies in the folder
    // that holds the headers and palettes.
    std::unique_ptr<MemoryHostFile> pixelFile(const std::string& name, std::size_t bytes) {
        std::vector<std::uint8_t> pixels(bytes);
        for (std::size_t i = 0; i < bytes; ++i) pixels[i] = static_cast<std::uint8_t>(i);
        const std::string path = dir.write(name, pixels);
        return std::make_unique<MemoryHostFile>(path, pixels);
    }

    // An analyzer and reader prepared without faults.
    std::unique_ptr<geospot::GeoSpotReader> readerFor(HostFile& file) {
        // The analyzer ends with this function, so the tests work with readers that outlive the
        // analyzer that made them.
        geospot::GeoSpotAnalyzer analyzer;
        EXPECT_EQ(analyzer.identify(&file, nullptr), host_codes::recognised);
        return std::unique_ptr<geospot::GeoSpotReader>(
            static_cast<geospot::GeoSpotReader*>(analyzer.createReader(&file)));
    }

    TempDir dir;
    // Declared after dir and therefore destroyed before it, while the folder their paths name is
    // still managed.
    std::unique_ptr<MemoryHostFile> grey, onlyPal, rgb;
};

TEST_F(AllocFault, NewAnalyzerReturnsNull) {
    const long made = everyAllocation([](long n) {
        testing_support::failAllocationAt(n);
        FileAnalyzer* analyzer = newRastrelFileAnalyzer();
        // Disarmed before any check, because a failing assertion allocates for its message and
        // could meet the fault itself.
        const bool struck = testing_support::disarmAllocationFault();
        if (struck) EXPECT_EQ(analyzer, nullptr);
        else EXPECT_NE(analyzer, nullptr);
        // Covers both outcomes, since deleting null does nothing.
        delete analyzer;
        return struck;
    });
    EXPECT_EQ(made, 1);
}

TEST_F(AllocFault, IdentifyAnswersZero) {
    for (HostFile* file : {grey.get(), rgb.get()}) {
        const long made = everyAllocation([file](long n) {
            // Made before the fault is armed, so that n counts only the allocations of identify.
            geospot::GeoSpotAnalyzer analyzer;
            testing_support::failAllocationAt(n);
            const int result = analyzer.identify(file, nullptr);
            const bool struck = testing_support::disarmAllocationFault();
            EXPECT_EQ(result, struck ? host_codes::notRecognised : host_codes::recognised);
            EXPECT_EQ(analyzer.identify(file, nullptr), host_codes::recognised) << "the analyzer is whole again";
            return struck;
        });
        EXPECT_GE(made, 2);  // the header path and the header text at least
    }
}

TEST_F(AllocFault, CreateReaderPassesTheExceptionOn) {
    const long made = everyAllocation([this](long n) {
        geospot::GeoSpotAnalyzer analyzer;
        EXPECT_EQ(analyzer.identify(grey.get(), nullptr), host_codes::recognised);
        FileReader* reader = nullptr;
        // Stored in a std::function beforehand: converting the lambda at the call below would
        // happen with the fault armed and could use up the nth allocation.
        const std::function<void()> create = [&] { reader = analyzer.createReader(grey.get()); };
        testing_support::failAllocationAt(n);
        const bool thrown = memoryException(create);
        const bool struck = testing_support::disarmAllocationFault();
        EXPECT_EQ(thrown, struck);
        // When createReader throws, the assignment never happens and reader keeps its null.
        EXPECT_EQ(reader == nullptr, struck);
        delete reader;
        return struck;
    });
    EXPECT_EQ(made, 2);  // the reader and its copy of the header path
}

TEST_F(AllocFault, OpenAnswersZero) {
    for (HostFile* file : {grey.get(), onlyPal.get(), rgb.get()}) {
        const long made = everyAllocation([this, file](long n) {
            // A fresh reader for each n, so no run profits from what an earlier open left in
            // place.
            auto reader = readerFor(*file);
            testing_support::failAllocationAt(n);
            const int result = reader->open(0);
            const bool struck = testing_support::disarmAllocationFault();
            EXPECT_EQ(result, struck ? host_codes::failed : host_codes::succeeded);
            // Runs on the same reader whether or not the first open failed, so it covers both
            // recovery after a fault and a repeated open.
            EXPECT_EQ(reader->open(0), host_codes::succeeded) << "a later open succeeds";
            // Room for the widest row, 4 columns times 3 bands; the grey images need only 4 bytes.
            std::uint8_t row[12];
            EXPECT_EQ(reader->readRow(0, row), host_codes::succeeded);
            return struck;
        });
        EXPECT_GE(made, 2);
    }
}

TEST_F(AllocFault, LoadPaletteAnswersFalse) {
    // The rgb image is left out because the fixture writes no palette for it.
    for (HostFile* file : {grey.get(), onlyPal.get()}) {
        const long made = everyAllocation([this, file](long n) {
            auto reader = readerFor(*file);
            testing_support::failAllocationAt(n);
            const bool loaded = reader->loadPalette();
            const bool struck = testing_support::disarmAllocationFault();
            EXPECT_EQ(loaded, !struck);
            if (!struck) {
                const geospot::PaletteEntry& e = reader->currentRecord().palette[9];
                EXPECT_EQ(e.c0, 1);
                EXPECT_EQ(e.c2, 3);
            }
            return struck;
        });
        EXPECT_GE(made, 2);  // a palette name and the palette text
    }
}

} // namespace
