// A HostFile that fails: every operation the module calls throws a file, an
// out-of-memory or another exception, and reads come up short at every byte
// offset. The module turns file and memory failures into its failure result
// where it is documented to and lets everything else reach the host; nothing
// it acquired stays behind, and the objects work again afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <geospot/Exceptions.h>
#include <geospot/HostCodes.h>

#include "LoadedModule.h"
#include "ProcessResources.h"
#include "RecordingHostFile.h"
#include "TempDir.h"

using robustness::ProcessResources;
using testing_support::LoadedModule;
using testing_support::RecordingHostFile;
using testing_support::TempDir;

namespace {

enum class Kind { file, memory, badAlloc, other };
const char* kindName(Kind k) {
    switch (k) {
    case Kind::file: return "CFileException";
    case Kind::memory: return "CMemoryException";
    case Kind::badAlloc: return "std::bad_alloc";
    default: return "std::runtime_error";
    }
}

[[noreturn]] void raise(Kind k) {
    switch (k) {
    case Kind::file: throw CFileException(CFileException::generic, 5);
    case Kind::memory: throw CMemoryException();
    case Kind::badAlloc: throw std::bad_alloc();
    default: throw std::runtime_error("host failure");
    }
}

// What reached the host: the exception's kind, or none.
struct Caught {
    bool any = false;
    Kind kind = Kind::other;
};

Caught run(const std::function<void()>& call) {
    Caught c;
    try {
        call();
    } catch (const CFileException&) {
        c = {true, Kind::file};
    } catch (const CMemoryException&) {
        c = {true, Kind::memory};
    } catch (const std::bad_alloc&) {
        c = {true, Kind::badAlloc};
    } catch (const std::runtime_error&) {
        c = {true, Kind::other};
    }
    return c;
}

// Where the fault strikes.
enum class Stage { identify, open, readRow, relay };

struct FaultCase {
    const char* name;
    Stage stage;
    const char* op;  // HostFile operation that throws
    int nth;         // at its nth call (1-based, counted from the start of the case)
    bool threeBands;
    // Each kind either reaches the host or yields this result.
    bool caughtAsFailure[4];  // file, memory, badAlloc, other
};

// Names the case in test listings instead of its bytes.
[[maybe_unused]] void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Calls counted from the start of the stage: identify asks path, then length;
// open asks open, then path for ".clr" and, with no ".clr" file, for ".pal".
const FaultCase kCases[] = {
    {"identify_path", Stage::identify, "path", 1, false, {false, false, false, false}},
    {"identify_length", Stage::identify, "length", 1, false, {true, true, false, false}},
    {"open_hostOpen", Stage::open, "open", 1, false, {false, false, false, false}},
    {"open_palettePathClr", Stage::open, "path", 1, false, {true, true, false, false}},
    {"open_palettePathPal", Stage::open, "path", 2, false, {true, true, false, false}},
    {"open_threeBands_hostOpen", Stage::open, "open", 1, true, {false, false, false, false}},
    {"readRow_firstSeek", Stage::readRow, "seek", 1, false, {false, false, false, false}},
    {"readRow_firstRead", Stage::readRow, "read", 1, false, {false, false, false, false}},
    {"readRow_secondRow", Stage::readRow, "read", 2, false, {false, false, false, false}},
    {"readRow_secondBand", Stage::readRow, "read", 2, true, {false, false, false, false}},
    {"readRow_bandSkip", Stage::readRow, "seek", 3, true, {false, false, false, false}},
    {"relayA", Stage::relay, "hostOpA", 1, false, {false, false, false, false}},
    {"relayB", Stage::relay, "hostOpB", 1, false, {false, false, false, false}},
    {"relayC", Stage::relay, "hostOpC", 1, false, {false, false, false, false}},
};

struct Image {
    std::string pixelPath;
    std::vector<std::uint8_t> pixels;
    std::size_t rowBytes = 0;
};

// Four columns, three rows; the three-band one stores its bands with a
// two-byte skip ahead of each band row so that readRow also seeks.
Image writeImage(const TempDir& dir, bool threeBands) {
    Image image;
    std::vector<std::uint8_t> pixels;
    if (threeBands) {
        dir.write("rgb.hdr", "NCOLS 4\nNROWS 3\nNBANDS 3\nRECORDSKIPBYTES 2\nBANDROWBYTES 4\nTOTALROWBYTES 18\n");
        for (int i = 0; i < 54; ++i) pixels.push_back(static_cast<std::uint8_t>(i + 1));
        image.pixelPath = dir.write("rgb.bil", pixels);
        image.rowBytes = 12;
    } else {
        dir.write("grey.hdr", "NCOLS 4\nNROWS 3\nSKIPBYTES 2\n");
        for (int i = 0; i < 14; ++i) pixels.push_back(static_cast<std::uint8_t>(100 + i));
        image.pixelPath = dir.write("grey.bil", pixels);
        image.rowBytes = 4;
    }
    image.pixels = pixels;
    return image;
}

std::vector<std::uint8_t> expectedRow(const Image& image, bool threeBands, int row) {
    std::vector<std::uint8_t> out;
    if (!threeBands) {
        auto start = image.pixels.begin() + 2 + 4 * row;
        return {start, start + 4};
    }
    const std::size_t base = static_cast<std::size_t>(18 * row);
    for (std::size_t col = 0; col < 4; ++col) {
        for (std::size_t band = 0; band < 3; ++band) out.push_back(image.pixels[base + band * 6 + 2 + col]);
    }
    return out;
}

class HostFault : public ::testing::TestWithParam<FaultCase> {
protected:
    LoadedModule module;
    TempDir dir;
};

TEST_P(HostFault, ReachesTheHostOrFailsCleanly) {
    const FaultCase& c = GetParam();
    const Image image = writeImage(dir, c.threeBands);

    for (Kind kind : {Kind::file, Kind::memory, Kind::badAlloc, Kind::other}) {
        SCOPED_TRACE(kindName(kind));
        const bool expectCaught = c.caughtAsFailure[static_cast<int>(kind)];
        const ProcessResources before = ProcessResources::take();
        {
            RecordingHostFile file(image.pixelPath);
            file.setContent(image.pixels);
            std::unique_ptr<FileAnalyzer> analyzer(module.newAnalyzer());
            ASSERT_NE(analyzer, nullptr);
            std::unique_ptr<FileReader> reader;
            std::vector<std::uint8_t> row(image.rowBytes, 0xEE);
            int result = -1;

            if (c.stage != Stage::identify) {
                ASSERT_EQ(analyzer->identify(&file, nullptr), host_codes::recognised);
                reader.reset(analyzer->createReader(&file));
                if (c.stage != Stage::open) {
                    ASSERT_EQ(reader->open(0), host_codes::succeeded);
                }
            }
            // Count the faulty call from here on.
            const int earlier = file.count(c.op);
            const int pathsBefore = file.count("path");
            file.failAt(c.op, earlier + c.nth, [kind] { raise(kind); });

            const Caught caught = run([&] {
                switch (c.stage) {
                case Stage::identify: result = analyzer->identify(&file, nullptr); break;
                case Stage::open: result = reader->open(0); break;
                case Stage::readRow:
                    result = reader->readRow(0, row.data());
                    if (result == host_codes::succeeded) result = reader->readRow(1, row.data());
                    break;
                case Stage::relay:
                    result = std::string(c.op) == "hostOpA" ? reader->relayA(1, nullptr)
                             : std::string(c.op) == "hostOpB" ? reader->relayB()
                                                              : reader->relayC();
                    break;
                }
            });
            ASSERT_EQ(file.count(c.op), earlier + c.nth) << "the fault was not reached";
            if (c.stage == Stage::open && std::string(c.op) == "open") {
                EXPECT_EQ(file.count("path"), pathsBefore) << "the reader went on after the host's open failed";
            }
            if (expectCaught) {
                EXPECT_FALSE(caught.any) << kindName(caught.kind) << " reached the host";
                EXPECT_EQ(result, 0);  // notRecognised, failed, or the relay's failure
            } else {
                ASSERT_TRUE(caught.any) << "result " << result;
                EXPECT_EQ(caught.kind, kind);
            }

            // The objects work again once the host does.
            file.failAt(c.op, -1, [] {});
            if (c.stage == Stage::identify) {
                EXPECT_EQ(analyzer->identify(&file, nullptr), host_codes::recognised);
            } else if (c.stage == Stage::open) {
                EXPECT_EQ(reader->open(0), host_codes::succeeded);
            }
            if (c.stage != Stage::identify) {
                for (int r = 0; r < 3; ++r) {
                    ASSERT_EQ(reader->readRow(r, row.data()), host_codes::succeeded) << "row " << r;
                    EXPECT_EQ(row, expectedRow(image, c.threeBands, r)) << "row " << r;
                }
            }
        }
        EXPECT_EQ(robustness::differences(before, ProcessResources::take()), "");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCalledOperation, HostFault, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

// A read that comes up short at each byte of the pixel data: the rows before
// it are delivered, its row is not, a three-band row leaves the host's buffer
// alone and reads no further band, and row 0 starts over cleanly.
class ShortRead : public ::testing::TestWithParam<bool> {
protected:
    LoadedModule module;
    TempDir dir;
};

TEST_P(ShortRead, AtEveryByteOffset) {
    const bool threeBands = GetParam();
    const Image image = writeImage(dir, threeBands);
    const std::size_t first = threeBands ? 0 : 2;
    const ProcessResources before = ProcessResources::take();

    for (std::size_t offset = first; offset < image.pixels.size(); ++offset) {
        SCOPED_TRACE("short at byte " + std::to_string(offset));
        RecordingHostFile file(image.pixelPath);
        file.setContent(image.pixels);
        std::unique_ptr<FileAnalyzer> analyzer(module.newAnalyzer());
        ASSERT_EQ(analyzer->identify(&file, nullptr), host_codes::recognised);
        std::unique_ptr<FileReader> reader(analyzer->createReader(&file));
        ASSERT_EQ(reader->open(0), host_codes::succeeded);

        // Which read crosses offset, and how much of it arrives.
        int failingRow = 0, readIndex = 0;
        std::size_t arrives = 0;
        if (threeBands) {
            const std::size_t bandRow = offset / 6;  // 2 skipped + 4 read per band row
            const std::size_t within = offset % 6;
            failingRow = static_cast<int>(bandRow / 3);
            readIndex = static_cast<int>(bandRow) + 1;
            arrives = within < 2 ? 0 : within - 2;  // short in the skipped bytes: nothing of the band arrives
        } else {
            failingRow = static_cast<int>((offset - 2) / 4);
            readIndex = failingRow + 1;
            arrives = (offset - 2) % 4;
        }
        file.shortReadAt(readIndex, static_cast<int>(arrives));

        std::vector<std::uint8_t> row(image.rowBytes, 0xEE);
        for (int r = 0; r < failingRow; ++r) {
            ASSERT_EQ(reader->readRow(r, row.data()), host_codes::succeeded);
            EXPECT_EQ(row, expectedRow(image, threeBands, r));
        }
        std::fill(row.begin(), row.end(), 0xEE);
        EXPECT_EQ(reader->readRow(failingRow, row.data()), host_codes::failed);
        EXPECT_EQ(static_cast<int>(file.readCounts.size()), readIndex) << "a band after the short one was read";
        if (threeBands) {
            EXPECT_EQ(row, std::vector<std::uint8_t>(image.rowBytes, 0xEE));
        }

        for (int r = 0; r < 3; ++r) {
            ASSERT_EQ(reader->readRow(r, row.data()), host_codes::succeeded) << "row " << r << " after starting over";
            EXPECT_EQ(row, expectedRow(image, threeBands, r));
        }
    }
    EXPECT_EQ(robustness::differences(before, ProcessResources::take()), "");
}

INSTANTIATE_TEST_SUITE_P(Bands, ShortRead, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "threeBands" : "singleBand"; });

} // namespace
