// A host that links nothing of the module: it loads it, recognises images on
// disk through its own file object and reads every row, comparing each byte
// with the pixels it wrote.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LoadedModule.h"
#include <geospot/HostCodes.h>
#include <geospot/ImageTags.h>
#include "TempDir.h"

using testing_support::LoadedModule;
using testing_support::TempDir;

namespace {

// The host's file object over POSIX read and lseek.
class PosixHostFile : public HostFile {
public:
    // Only the path is kept; the descriptor stays -1 until open is called.
    explicit PosixHostFile(std::string filePath) : pathText(std::move(filePath)) {}
    ~PosixHostFile() override {
        if (fd >= 0) ::close(fd);
    }
    // A copy would share the descriptor, and both destructors would close it.
    PosixHostFile(const PosixHostFile&) = delete;
    PosixHostFile& operator=(const PosixHostFile&) = delete;

    // A second call keeps the descriptor already held, along with its current offset, and reports
    // success.
    int open(int /*mode*/) override {
        if (fd < 0) fd = ::open(pathText.c_str(), O_RDONLY | O_CLOEXEC);
        return fd >= 0 ? host_codes::succeeded : host_codes::failed;
    }
    // POSIX read may deliver less than asked, so the loop goes on until count bytes are stored.
    // End of file or an error stops it, and the smaller total is returned; readRow compares that
    // total with its request and fails the row.
    int read(void* buffer, int count) override {
        auto* out = static_cast<char*>(buffer);
        int stored = 0;
        while (stored < count) {
            const ssize_t n = ::read(fd, out + stored, static_cast<std::size_t>(count - stored));
            if (n <= 0) break;
            stored += static_cast<int>(n);
        }
        return stored;
    }
    // An origin other than fromStart counts as relative to the current offset. The result is 1 on
    // success and 0 on failure.
    int seek(int offset, int origin) override {
        return ::lseek(fd, offset, origin == host_codes::fromStart ? SEEK_SET : SEEK_CUR) < 0 ? 0 : 1;
    }
    // Asks by path rather than by descriptor, because recognition needs the length before the
    // reader has opened the file.
    std::uint32_t length() override {
        struct stat st {};
        return ::stat(pathText.c_str(), &st) == 0 ? static_cast<std::uint32_t>(st.st_size) : 0;
    }
    // The pointer belongs to pathText and is valid as long as this object lives.
    const char* path() override { return pathText.c_str(); }

private:
    std::string pathText;
    int fd = -1;
};

using image_tags::ColorMapEntry;

// Deterministic pixel values that differ between rows, columns and bands.
std::uint8_t sample(int row, int column, int band) {
    // The sum wraps modulo 256. Row 3, column 4, band 2 gives 111 + 44 + 202 + 5 = 362, stored as
    // 106.
    return static_cast<std::uint8_t>(row * 37 + column * 11 + band * 101 + 5);
}

std::int32_t intTag(FileReader& reader, int tag) {
    // An unlikely start value, so that a tag reported as answered but never stored shows up in the
    // caller's comparison.
    std::int32_t value = -12345;
    EXPECT_EQ(reader.getTag(tag, &value), host_codes::succeeded) << "tag " << tag;
    return value;
}

float realTag(FileReader& reader, int tag) {
    float value = -1.0f;
    EXPECT_EQ(reader.getTag(tag, &value), host_codes::succeeded) << "tag " << tag;
    return value;
}

// Members are destroyed in reverse order: the reader goes before the file object it reads from.
struct Opened {
    std::unique_ptr<PosixHostFile> file;
    std::unique_ptr<FileAnalyzer> analyzer;
    std::unique_ptr<FileReader> reader;
};

// Recognises pixelPath with a fresh analyzer and opens a reader on it.
Opened recogniseAndOpen(LoadedModule& module, const std::string& pixelPath) {
    // ASSERT macros return without a value and cannot be used in a function that returns one.
    // Failures are recorded with EXPECT instead, and callers check reader for null before using
    // it.
    Opened o;
    o.file = std::make_unique<PosixHostFile>(pixelPath);
    o.analyzer.reset(module.newAnalyzer());
    EXPECT_NE(o.analyzer, nullptr);
    if (!o.analyzer) return o;
    EXPECT_EQ(o.analyzer->identify(o.file.get(), nullptr), host_codes::recognised);
    o.reader.reset(o.analyzer->createReader(o.file.get()));
    EXPECT_NE(o.reader, nullptr);
    if (o.reader) {
        EXPECT_EQ(o.reader->open(0), host_codes::succeeded);
    }
    // The reader keeps nothing of its analyzer.
    o.analyzer.reset();
    return o;
}

TEST(ReaderEndToEnd, ASingleBandPaletteImageArrivesByteForByte) {
    constexpr int kCols = 7, kRows = 5, kSkip = 3;
    LoadedModule module;
    TempDir dir;
    // NBANDS is left out, so the image has one band and takes the palette path. The file holds 3
    // skipped bytes and 5 rows of 7, 38 bytes in all.
    dir.write("land.hdr", "NCOLS 7\nNROWS 5\nSKIPBYTES 3\nMAPUNITS meters\nXDIM 10\nYDIM 10\n");
    // The "!" line must be passed over as a comment; counted as data, it would shift every entry
    // by one. The first number of a data line is ignored, so "10 245 5 70" fills entry 10 only
    // because it is the eleventh data line.
    std::string clr = "! land cover\n";
    for (int i = 0; i < 256; ++i)
        clr += std::to_string(i) + " " + std::to_string(255 - i) + " " + std::to_string(i / 2) + " " +
               std::to_string((i * 7) % 256) + "\n";
    dir.write("land.clr", clr);
    // Filler for SKIPBYTES. If row 0 did not start after it, the first pixel would be 255 instead
    // of sample(0, 0, 0) = 5.
    std::vector<std::uint8_t> bytes(kSkip, 0xFF);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) bytes.push_back(sample(r, c, 0));
    const std::string pixelPath = dir.write("land.bil", bytes);

    Opened o = recogniseAndOpen(module, pixelPath);
    ASSERT_NE(o.reader, nullptr);
    FileReader& reader = *o.reader;
    EXPECT_EQ(intTag(reader, image_tags::imageWidth), kCols);
    EXPECT_EQ(intTag(reader, image_tags::imageLength), kRows);
    EXPECT_EQ(intTag(reader, image_tags::bitsPerSample), 8);
    EXPECT_EQ(intTag(reader, image_tags::photometricInterpretation), image_tags::photometricPalette);
    EXPECT_EQ(intTag(reader, image_tags::samplesPerPixel), 1);
    // XDIM 10 in metres is 1/10 pixel a metre; times 0.01 that makes 0.001 pixel a centimetre.
    EXPECT_EQ(realTag(reader, image_tags::xResolution), 0.001f);
    EXPECT_EQ(realTag(reader, image_tags::yResolution), 0.001f);
    EXPECT_EQ(intTag(reader, image_tags::resolutionUnit), image_tags::unitCentimetre);
    // A tag that getTag has no case for must fail and leave the caller's variable alone.
    std::int32_t untouched = 77;
    EXPECT_EQ(reader.getTag(259, &untouched), host_codes::failed);
    EXPECT_EQ(untouched, 77);

    // This tag stores a pointer to the palette in the reader's record instead of copying it, so
    // the table is read while the reader is alive.
    const ColorMapEntry* colorMap = nullptr;
    ASSERT_EQ(reader.getTag(image_tags::colorMap, &colorMap), host_codes::succeeded);
    ASSERT_NE(colorMap, nullptr);
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(colorMap[i].c0, 255 - i);
        EXPECT_EQ(colorMap[i].c1, i / 2);
        EXPECT_EQ(colorMap[i].c2, (i * 7) % 256);
        EXPECT_EQ(colorMap[i].alpha, 255);
    }

    // Bits are rounded up to whole bytes, as a host would size its buffer from the tags: (7 x 8 +
    // 7) / 8 = 7.
    const int rowBytes = (intTag(reader, image_tags::imageWidth) * intTag(reader, image_tags::bitsPerSample) + 7) / 8;
    // Rows must be asked for in order: readRow seeks to an absolute position for row 0 only, and
    // later rows continue where the last one ended.
    for (int r = 0; r < kRows; ++r) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
        ASSERT_EQ(reader.readRow(r, row.data()), host_codes::succeeded) << "row " << r;
        for (int c = 0; c < kCols; ++c) EXPECT_EQ(row[static_cast<std::size_t>(c)], sample(r, c, 0)) << r << "," << c;
    }
    std::vector<std::uint8_t> past(static_cast<std::size_t>(rowBytes));
    EXPECT_EQ(reader.readRow(kRows, past.data()), host_codes::failed);
}

// One file layout. The header lines in layout must agree with the three byte counts, since the
// test builds the file from the counts and the module reads it by the header.
struct BandCase {
    const char* name;
    const char* bandRgb;
    bool reversed;       // the file holds blue, green, red
    const char* layout;  // further header lines
    int skipBytes;
    int recordSkipBytes;  // ahead of each band row
    int rowPadBytes;      // after the third band row
};

// GoogleTest finds this overload by argument lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class ReaderEndToEndBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(ReaderEndToEndBands, AThreeBandImageArrivesInRedGreenBlueOrder) {
    constexpr int kCols = 5, kRows = 4;
    const BandCase& c = GetParam();
    LoadedModule module;
    TempDir dir;
    dir.write("scene.hdr", std::string("NCOLS 5\nNROWS 4\nNBANDS 3\nBAND_RGB ") + c.bandRgb + "\n" + c.layout);
    // Each kind of gap has its own filler value, which helps to tell in a failure which gap was
    // read as pixels.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.skipBytes), 0xAB);
    for (int r = 0; r < kRows; ++r) {
        for (int k = 0; k < 3; ++k) {
            // In a reversed file the first stored band, k = 0, is band 2, blue.
            const int band = c.reversed ? 2 - k : k;  // 0 red, 1 green, 2 blue
            bytes.insert(bytes.end(), static_cast<std::size_t>(c.recordSkipBytes), 0xCD);
            for (int col = 0; col < kCols; ++col) bytes.push_back(sample(r, col, band));
        }
        bytes.insert(bytes.end(), static_cast<std::size_t>(c.rowPadBytes), 0xEF);
    }
    const std::string pixelPath = dir.write("scene.bil", bytes);

    Opened o = recogniseAndOpen(module, pixelPath);
    ASSERT_NE(o.reader, nullptr);
    FileReader& reader = *o.reader;
    EXPECT_EQ(intTag(reader, image_tags::imageWidth), kCols);
    EXPECT_EQ(intTag(reader, image_tags::imageLength), kRows);
    EXPECT_EQ(intTag(reader, image_tags::bitsPerSample), 8);
    EXPECT_EQ(intTag(reader, image_tags::photometricInterpretation), image_tags::photometricRgb);
    EXPECT_EQ(intTag(reader, image_tags::samplesPerPixel), 3);
    EXPECT_EQ(intTag(reader, image_tags::resolutionUnit), image_tags::unitNone);
    // Without XDIM and YDIM the resolution is one image per unit: 1/5 across and 1/4 down, with no
    // unit.
    EXPECT_EQ(realTag(reader, image_tags::xResolution), 1.0f / 5.0f);
    EXPECT_EQ(realTag(reader, image_tags::yResolution), 1.0f / 4.0f);

    // The second pass begins with the file position at the end of the image, so it succeeds only
    // if row 0 seeks back to the first row.
    for (int pass = 0; pass < 2; ++pass) {  // row 0 starts over
        for (int r = 0; r < kRows; ++r) {
            // 15 bytes of pixels and 8 guard bytes; the guards must still hold 0xEE after the row
            // is delivered.
            std::vector<std::uint8_t> row(3 * kCols + 8, 0xEE);
            ASSERT_EQ(reader.readRow(r, row.data()), host_codes::succeeded) << "row " << r;
            for (int col = 0; col < kCols; ++col)
                for (int band = 0; band < 3; ++band)
                    EXPECT_EQ(row[static_cast<std::size_t>(3 * col + band)], sample(r, col, band))
                        << "row " << r << " column " << col << " band " << band;
            for (std::size_t i = 3 * kCols; i < row.size(); ++i) EXPECT_EQ(row[i], 0xEE) << "stored past the row";
        }
    }
}

// TOTALROWBYTES has to cover three times skip plus band, and the rest is padding: 3 x (2 + 5) = 21
// leaves none, 20 - 15 leaves 5, and 25 - 3 x (1 + 5) leaves 7. A stated BANDROWBYTES excludes the
// record skip, while the default includes it: 9 - 4 = 5 bytes are read. The closing lambda
// supplies the test names, which GoogleTest requires to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    BandOrders, ReaderEndToEndBands,
    ::testing::Values(
        BandCase{"BandRgb123", "123", false, "", 0, 0, 0}, BandCase{"BandRgb1", "1", false, "", 0, 0, 0},
        BandCase{"BandRgb321", "321", true, "", 0, 0, 0}, BandCase{"BandRgb3", "3", true, "", 0, 0, 0},
        BandCase{"BandRgb321WithSkippedBytes", "321", true,
                 "SKIPBYTES 4\nRECORDSKIPBYTES 2\nBANDROWBYTES 5\nTOTALROWBYTES 21\n", 4, 2, 0},
        // Default band rows count their record skip; padding after the third band is passed over.
        BandCase{"DefaultBandRowsHoldTheirSkip", "123", false, "SKIPBYTES 10\nRECORDSKIPBYTES 4\n", 10, 4, 0},
        BandCase{"RowPadding", "321", true, "TOTALROWBYTES 20\n", 0, 0, 5},
        BandCase{"SkipsAndPadding", "123", false, "RECORDSKIPBYTES 1\nTOTALROWBYTES 25\n", 0, 1, 7}),
    [](const ::testing::TestParamInfo<BandCase>& tested) { return std::string(tested.param.name); });

} // namespace
