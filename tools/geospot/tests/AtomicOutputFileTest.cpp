// The output file in-process: an exception that nobody catches, which ends
// the program by std::terminate without running a destructor, still leaves
// no temporary file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "AtomicOutputFile.h"
#include "TempDir.h"

using geospot_tool::AtomicOutputFile;
using testing_support::TempDir;

namespace {

std::size_t filesIn(const std::string& folder) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

// The child forked for the death is to see the folder this test looks into.
TEST(AtomicOutputFileDeathTest, AnExceptionNobodyCatchesLeavesNoTemporaryFile) {
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    const std::string target = dir.file("out.png");
    EXPECT_DEATH(
        {
            AtomicOutputFile out(target, false);
            std::fputs("half an image", out.stream());
            std::fflush(out.stream());
            std::fprintf(stderr, "files before: %zu\n", filesIn(dir.path()));
            // As a worker's or the progress bar's thread would.
            std::thread([] { throw std::runtime_error("injected failure"); }).join();
        },
        "files before: 1\n.*injected failure");
    EXPECT_EQ(filesIn(dir.path()), 0u);
}

} // namespace
