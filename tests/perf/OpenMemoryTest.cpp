// An open costs memory as rows are read, not before: the band buffers of an
// image without rows, however wide, are allocated but never backed by memory.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "MemoryHostFile.h"
#include "TempDir.h"
#include "analyzer/GeoSpotAnalyzer.h"
#include "host/HostCodes.h"
#include "reader/GeoSpotReader.h"

namespace {

constexpr long kWidth = 715827882;  // three band buffers of this many bytes: 2 GiB
constexpr long kPeakLimitKiB = 256 * 1024;

// In a child of its own, so that its peak resident memory is the open's.
int openTheWideImage(const testing_support::TempDir& dir) {
    testing_support::MemoryHostFile file(dir.file("wide.bil"), 0u);
    geospot::GeoSpotAnalyzer analyzer;
    if (analyzer.identify(&file, nullptr) != host_codes::recognised) return 1;
    std::unique_ptr<geospot::GeoSpotReader> reader(
        static_cast<geospot::GeoSpotReader*>(analyzer.createReader(&file)));
    if (reader->open(0) != host_codes::succeeded) return 2;
    return reader->bandBufferBytes() == static_cast<std::size_t>(kWidth) ? 0 : 3;
}

TEST(OpenMemory, AnImageWithoutRowsCostsNextToNothingHoweverWide) {
    testing_support::TempDir dir;
    dir.write("wide.hdr", "NCOLS 715827882\nNROWS 0\nNBANDS 3\nNBITS 24\nBANDROWBYTES 0\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(openTheWideImage(dir));

    int status = 0;
    struct rusage usage {};
    ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the open did not end";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not recognised, 2: not opened, 3: buffers of another size";
    EXPECT_LT(usage.ru_maxrss, kPeakLimitKiB) << "peak resident memory in KiB";
    std::printf("peak resident memory of identify and open: %ld KiB for 3 x %ld bytes of band buffers\n",
                usage.ru_maxrss, kWidth);
}

} // namespace
