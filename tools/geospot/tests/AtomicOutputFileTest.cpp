// The output file in-process: an exception that nobody catches, which ends
// the program by std::terminate without running a destructor, still leaves
// no temporary file behind; the permissions of the file put in place.
#include <gtest/gtest.h>

#include <sys/stat.h>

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

mode_t permissionsOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

void writeAndCommit(const std::string& target) {
    AtomicOutputFile out(target, false);
    std::fputs("an image", out.stream());
    out.commit();
}

// The temporary file is owner-only until the commit; the file put in place
// is not, unless the one it replaces was.
TEST(AtomicOutputFileTest, ANewFileGetsAPlainFilesPermissionsAReplacedFileKeepsItsOwn) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    TempDir dir;
    writeAndCommit(dir.file("new.png"));
    EXPECT_EQ(permissionsOf(dir.file("new.png")), 0666u & ~mask);
    for (const mode_t kept : {0600u, 0640u, 0444u, 0755u}) {
        const std::string target = dir.file("old.png");
        std::FILE* f = std::fopen(target.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        ASSERT_EQ(::chmod(target.c_str(), kept), 0);
        writeAndCommit(target);
        EXPECT_EQ(permissionsOf(target), kept) << std::oct << kept;
        std::filesystem::remove(target);
    }
}

} // namespace
