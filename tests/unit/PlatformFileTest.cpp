// The POSIX backend's file and the copy of its start, as the text files use them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "platform/CFile.h"
#include "platform/FileRead.h"

namespace {

using platform::readFileStart;
using testing_support::TempDir;

TEST(PlatformFile, OpensRegularFilesReadOnlyAndCloseOnExec) {
    TempDir dir;
    const std::string path = dir.write("scene.hdr", "NCOLS 1\n");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(::fcntl(file.m_hFile, F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_NE(::fcntl(file.m_hFile, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(file.GetLength(), 8u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
}

TEST(PlatformFile, LengthIsTheFilesAsItStandsWhenAsked) {
    TempDir dir;
    const std::string path = dir.write("scene.hdr", "1234");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    std::ofstream(path, std::ios::app) << "5678";
    EXPECT_EQ(file.GetLength(), 8u);
}

// A FIFO is refused too; the content check tests it with a guard against waiting.
TEST(PlatformFile, RefusesWhatIsNotAnExistingRegularFile) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder.hdr"));
    for (const char* name : {"missing.hdr", "folder.hdr"}) {
        CFile file;
        CFileException cause(CFileException::none);
        EXPECT_FALSE(file.Open(dir.file(name).c_str(), &cause)) << name;
        EXPECT_FALSE(file.IsOpen()) << name;
        EXPECT_NE(cause.m_cause, CFileException::none) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.hdr")));  // never created
}

TEST(PlatformFile, LengthOfAFileNotOpenRaises) {
    CFile file;
    EXPECT_THROW(file.GetLength(), CFileException);
}

TEST(ReadFileStart, CopiesExactlyTheBytesAskedForOrNothing) {
    TempDir dir;
    CFile file;
    ASSERT_TRUE(file.Open(dir.write("scene.hdr", "NCOLS 1\n").c_str()));
    char buffer[9] = "xxxxxxxx";
    ASSERT_TRUE(readFileStart(file, buffer, 8));
    EXPECT_EQ(std::string(buffer, 8), "NCOLS 1\n");
    ASSERT_TRUE(readFileStart(file, buffer, 5));
    EXPECT_EQ(std::string(buffer, 8), "NCOLS 1\n");

    // A file that now ends before the length it had when measured.
    EXPECT_FALSE(readFileStart(file, buffer, 9));
    CFile empty;
    ASSERT_TRUE(empty.Open(dir.write("empty.hdr", "").c_str()));
    EXPECT_FALSE(readFileStart(empty, buffer, 0));
    CFile closed;
    EXPECT_FALSE(readFileStart(closed, buffer, 8));
}

} // namespace
