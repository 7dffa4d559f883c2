// The writers' parallel encoding: every compression gives the same bytes
// with 1, 2 and 7 threads, and its output decodes with libpng or libtiff to
// the rows that were written, over images of several strips and blocks.
#include <gtest/gtest.h>

#include <tiffio.h>
#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <stdexcept>
#include <iterator>
#include <string>
#include <vector>

#include <geospot/ImageTags.h>

#include "AtomicOutputFile.h"
#include "CoderLevels.h"
#include "Decoders.h"
#include "ReferencePng.h"
#include "ImageWriter.h"
#include "StripCompressor.h"
#include "TempDir.h"

using namespace geospot_tool;
using geospot_client::Colour;
using geospot_client::ImageInfo;
using geospot_client::ImageNotes;
using tool_tests::DecodedImage;
using testing_support::TempDir;

namespace {

struct ImageCase {
    const char* name;
    int bands;
    int bits;
    bool palette;  // a colour map other than the grey ramp
    int period = 0;  // rows of noise repeating every so many rows, at a distance within deflate's window
};

const ImageCase kImages[] = {
    {"rgb8", 3, 8, false},        {"grey8", 1, 8, false}, {"grey16", 1, 16, false},
    {"grey32", 1, 32, false},     {"palette8", 1, 8, true}, {"palette4", 1, 4, true},
    {"palette1", 1, 1, true},     {"rgb8Repeating", 3, 8, false, 33},
};

struct OutputCase {
    const char* name;
    OutputFormat format;
    TiffCompression compression;
};

const OutputCase kOutputs[] = {
    {"png", OutputFormat::png, TiffCompression::lzw},
    {"tiffNone", OutputFormat::tiff, TiffCompression::none},
    {"tiffLzw", OutputFormat::tiff, TiffCompression::lzw},
    {"tiffDeflate", OutputFormat::tiff, TiffCompression::deflate},
    {"tiffZstd", OutputFormat::tiff, TiffCompression::zstd},
};

// Wide enough for several strips and PNG blocks, tall enough for many.
constexpr int kWidth = 301;
constexpr int kHeight = 1500;

ImageInfo infoOf(const ImageCase& c) {
    ImageInfo info;
    info.width = kWidth;
    info.height = kHeight;
    info.bitsPerSample = c.bits;
    info.samplesPerPixel = c.bands;
    info.photometric = c.bands == 3 ? image_tags::photometricRgb : c.palette ? image_tags::photometricPalette : 1;
    for (std::size_t i = 0; i < info.colourMap.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        info.colourMap[i] = c.palette ? Colour{v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2)}
                                      : Colour{v, v, v};
    }
    return info;
}

// A gradient with a little noise: something for the filters and the predictor to find.
std::uint32_t sampleOf(const ImageCase& c, int x, int y, int channel) {
    const int row = c.period > 0 ? y % c.period : y;
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(row) * 19349663u ^
                      static_cast<std::uint32_t>(channel) * 83492791u;
    h = (h ^ (h >> 13)) * 0x5bd1e995u;
    if (c.period > 0) return h >> 24;
    const std::uint32_t noise = (h >> 24) & 7u;
    const std::uint32_t value = static_cast<std::uint32_t>(x * 3 + y * 5 + channel * 40) + noise;
    if (c.bits == 32) return value * 65537u;
    return c.bits == 16 ? value * 37u & 0xffffu : value & ((1u << c.bits) - 1u);
}

// Row y as the module delivers it: samples little-endian, sub-byte ones packed from the high bit.
std::vector<std::uint8_t> rowOf(const ImageCase& c, const ImageInfo& info, int y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(info.rowBytes()), 0);
    for (int x = 0; x < kWidth; ++x) {
        for (int ch = 0; ch < c.bands; ++ch) {
            const std::uint32_t v = sampleOf(c, x, y, ch);
            const auto index = static_cast<std::size_t>(x * c.bands + ch);
            if (c.bits >= 8) {
                for (int k = 0; k < c.bits / 8; ++k) {
                    row[index * static_cast<std::size_t>(c.bits / 8) + static_cast<std::size_t>(k)] =
                        static_cast<std::uint8_t>(v >> (8 * k));
                }
            } else {
                const std::size_t bit = index * static_cast<std::size_t>(c.bits);
                row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | v << (8 - static_cast<std::size_t>(c.bits) - bit % 8));
            }
        }
    }
    return row;
}

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Rows made on demand for workers that read their own: each worker must ask
// for rows further down than before, as a reader of the file can deliver them.
class GeneratedRows final : public RowSource {
public:
    GeneratedRows(const ImageCase& c, unsigned workers) : image(c), info(infoOf(c)), next(workers, 0) {}
    void read(unsigned worker, std::int32_t first, std::uint32_t count, std::uint8_t* into) override {
        if (first < next.at(worker)) throw std::logic_error("rows asked for out of order");
        const std::size_t rowBytes = static_cast<std::size_t>(info.rowBytes());
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::vector<std::uint8_t> row = rowOf(image, info, first + static_cast<std::int32_t>(i));
            std::copy(row.begin(), row.end(), into + i * rowBytes);
        }
        next[worker] = first + static_cast<std::int32_t>(count);
        counted += count;
    }
    void readAgain(unsigned worker, std::int32_t first, std::uint32_t count, std::uint8_t* into) override {
        read(worker, first, count, into);
        counted -= count;
    }
    // Rows read as the writer's own, once each if the writer counts rows right.
    std::int64_t rowsCounted() const { return counted; }

private:
    ImageCase image;
    ImageInfo info;
    std::vector<std::int32_t> next;  // each worker's own entry
    std::atomic<std::int64_t> counted{0};
};

std::vector<std::uint8_t> encode(const ImageCase& c, const OutputCase& o, unsigned threads, const std::string& path) {
    const ImageInfo info = infoOf(c);
    const PixelModel model = pixelModelOf(info, ImageNotes{}, o.format);
    EncodeSettings settings;
    settings.tiffCompression = o.compression;
    settings.threads = threads;
    AtomicOutputFile out(path, false);
    std::unique_ptr<ImageWriter> writer = makeWriter(o.format, out, info, model, settings);
    GeneratedRows rows(c, threads == 0 ? 1 : threads);
    writer->write(rows);
    EXPECT_EQ(rows.rowsCounted(), kHeight) << "the progress of rows read by the workers";
    writer.reset();
    out.commit();
    return fileBytes(path);
}

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }


class EachEncoding : public testing::TestWithParam<std::tuple<ImageCase, OutputCase>> {};

TEST_P(EachEncoding, SameBytesForAnyThreadCountAndDecodesToTheRows) {
    const auto& [image, output] = GetParam();
    TempDir dir;
    const std::string path = dir.file(output.format == OutputFormat::png ? "out.png" : "out.tif");
    const std::vector<std::uint8_t> one = encode(image, output, 1, path);
    EXPECT_EQ(encode(image, output, 2, path), one) << "2 threads";
    EXPECT_EQ(encode(image, output, 7, path), one) << "7 threads";

    const DecodedImage d = output.format == OutputFormat::png ? tool_tests::decodePng(path)
                                                              : tool_tests::decodeTiff(path);
    ASSERT_EQ(d.width, kWidth);
    ASSERT_EQ(d.height, kHeight);
    ASSERT_EQ(d.channels(), image.bands);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int ch = 0; ch < image.bands; ++ch) {
                const std::uint32_t want = sampleOf(image, x, y, ch), got = d.sample(x, y, ch);
                if (want != got && wrong++ < 5) ADD_FAILURE() << x << "," << y << "/" << ch << ": " << got << " not " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Every image in every output that can hold it.
std::vector<std::tuple<ImageCase, OutputCase>> encodings() {
    std::vector<std::tuple<ImageCase, OutputCase>> all;
    for (const ImageCase& image : kImages) {
        for (const OutputCase& output : kOutputs) {
            if (output.format != OutputFormat::png || image.bits != 32) all.emplace_back(image, output);
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Writers, EachEncoding, testing::ValuesIn(encodings()),
                         [](const testing::TestParamInfo<EachEncoding::ParamType>& p) {
                             return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                         });

// Rows filtered by choice and a stream primed across its blocks: no larger
// than libpng's own with all filters, at the same level, plus 2% (the default
// level's engines give up that much at most for many times zlib's speed). The
// repeating noise only compresses where each block sees the rows before it.
TEST(PngStream, NoLargerThanLibpngsAllFiltersOutput) {
    TempDir dir;
    for (const ImageCase& image : {kImages[0], kImages[2], kImages[7]}) {
        SCOPED_TRACE(image.name);
        const std::string path = dir.file("s.png");
        const std::size_t ours = encode(image, kOutputs[0], 4, path).size();
        const std::size_t libpng = tool_tests::libpngAllFiltersSize(tool_tests::decodePng(path), 6);
        EXPECT_LE(static_cast<double>(ours), 1.02 * static_cast<double>(libpng)) << ours << " against " << libpng;
    }
}

struct TiffTags {
    std::uint16_t compression = 0, predictor = 0;
    std::uint32_t rowsPerStrip = 0;
};

TiffTags tagsOf(const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) throw std::runtime_error("libtiff cannot open " + path);
    TiffTags t;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &t.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &t.predictor);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &t.rowsPerStrip);
    TIFFClose(tif);
    return t;
}

// The compression named, the predictor on whole samples only, and strips of
// the most rows that fit 64 KiB.
TEST(TiffStrips, CompressionPredictorAndStripRowsAsChosen) {
    const struct {
        ImageCase image;
        OutputCase output;
        std::uint16_t compression, predictor;
    } cases[] = {
        {kImages[0], kOutputs[1], COMPRESSION_NONE, 0},  // no predictor tag without a codec
        {kImages[0], kOutputs[2], COMPRESSION_LZW, 2},
        {kImages[0], kOutputs[3], COMPRESSION_ADOBE_DEFLATE, 2},
        {kImages[2], kOutputs[4], COMPRESSION_ZSTD, 2},
        {kImages[4], kOutputs[3], COMPRESSION_ADOBE_DEFLATE, 1},
        {kImages[5], kOutputs[2], COMPRESSION_LZW, 1},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.image.name) + " " + c.output.name);
        const std::string path = dir.file("t.tif");
        encode(c.image, c.output, 3, path);
        const TiffTags t = tagsOf(path);
        EXPECT_EQ(t.compression, c.compression);
        EXPECT_EQ(t.predictor, c.predictor);
        EXPECT_EQ(t.rowsPerStrip, 64 * 1024 / infoOf(c.image).rowBytes());
    }
    EXPECT_EQ(rowsPerStripFor(100 * 1024, 10), 1u);  // a row above 64 KiB is a strip of its own
    EXPECT_EQ(rowsPerStripFor(1024, 10), 10u);       // never more rows than the image has
}

// Each coder's levels: -1 is its default, its ends are taken, one past them refused.
TEST(CoderLevels, TheTableSettlesEveryLevel) {
    for (const CoderLevels& coder : kCoderLevels) {
        SCOPED_TRACE(coder.name);
        EXPECT_EQ(coderLevelsOf(coder.format, coder.compression), &coder);
        EXPECT_EQ(levelToUse(coder, -1), coder.byDefault);
        EXPECT_EQ(levelToUse(coder, coder.lowest), coder.lowest);
        EXPECT_EQ(levelToUse(coder, coder.highest), coder.highest);
        if (coder.lowest - 1 != -1) {  // -1 stands for the default
            EXPECT_THROW(levelToUse(coder, coder.lowest - 1), WriteError);
        }
        EXPECT_THROW(levelToUse(coder, -2), WriteError);
        EXPECT_THROW(levelToUse(coder, coder.highest + 1), WriteError);
    }
    const CoderLevels* zstd = coderLevelsOf(OutputFormat::tiff, TiffCompression::zstd);
    ASSERT_NE(zstd, nullptr);
    EXPECT_EQ(zstd->highest, ZSTD_maxCLevel());
    EXPECT_EQ(zstd->byDefault, ZSTD_CLEVEL_DEFAULT);
    EXPECT_EQ(coderLevelsOf(OutputFormat::tiff, TiffCompression::lzw), nullptr);
    EXPECT_EQ(coderLevelsOf(OutputFormat::tiff, TiffCompression::none), nullptr);
    EXPECT_EQ(coderLevelsOf(OutputFormat::ppm, TiffCompression::lzw), nullptr);
    EXPECT_EQ(coderLevelsOf(OutputFormat::raw, TiffCompression::lzw), nullptr);
    EXPECT_EQ(levelRangesText(), "png 0-9, tiff deflate 1-9, tiff zstd 1-22");
}

// A higher level must reach the codec: level 1 and level 9 deflate differ.
TEST(TiffStrips, TheLevelReachesTheCompressor) {
    TempDir dir;
    const ImageCase& image = kImages[0];
    const ImageInfo info = infoOf(image);
    std::size_t sizes[2] = {};
    const int levels[2] = {1, 9};
    for (int i = 0; i < 2; ++i) {
        EncodeSettings settings;
        settings.tiffCompression = TiffCompression::deflate;
        settings.level = levels[i];
        const std::string path = dir.file("l.tif");
        AtomicOutputFile out(path, false);
        auto writer = makeWriter(OutputFormat::tiff, out, info, pixelModelOf(info, ImageNotes{}, OutputFormat::tiff), settings);
        GeneratedRows rows(image, 1);
        writer->write(rows);
        writer.reset();
        out.commit();
        sizes[i] = fileBytes(path).size();
    }
    EXPECT_LT(sizes[1], sizes[0]);
}

// libpng refuses a depth PNG does not have; the writer then fails cleanly,
// its libpng structures freed (the sanitizer build sees a leak).
TEST(PngWriterSetup, AnImageLibpngRefusesFailsWithoutLeaking) {
    TempDir dir;
    const ImageInfo info = infoOf(kImages[1]);
    PixelModel model = pixelModelOf(info, ImageNotes{}, OutputFormat::png);
    model.bitDepth = 3;
    AtomicOutputFile out(dir.file("refused.png"), false);
    try {
        makeWriter(OutputFormat::png, out, info, model, EncodeSettings{});
        FAIL() << "a depth of 3 bits was accepted";
    } catch (const WriteError& e) {
        EXPECT_NE(std::string(e.what()).find("refused.png"), std::string::npos) << e.what();
    }
}

} // namespace
