// geospot convert gives the numbers the pixel file stores, as its header
// says they are stored (BYTEORDER, PIXELTYPE, samples narrower than a byte
// without a palette), or refuses the format by name: one table of headers,
// each converted to every format at one thread and at several.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Decoders.h"
#include "SampleDesign.h"
#include "SampleWriter.h"
#include "TempDir.h"
#include "ToolRun.h"

using namespace tool_tests;
using testing_support::TempDir;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string littleEndian(const std::vector<std::uint32_t>& values, int bytes) {
    std::string out;
    for (const std::uint32_t v : values)
        for (int b = 0; b < bytes; ++b) out.push_back(static_cast<char>(v >> (8 * b)));
    return out;
}

std::string bigEndian(const std::vector<std::uint32_t>& values, int bytes) {
    std::string out;
    for (const std::uint32_t v : values)
        for (int b = bytes - 1; b >= 0; --b) out.push_back(static_cast<char>(v >> (8 * b)));
    return out;
}

// What one format makes of a case: refused with a message, or decoded.
struct Expect {
    std::string refusal;  // empty: converted
    DecodedImage::Kind kind = DecodedImage::Kind::grey;
    int bitDepth = 0;
    int sampleFormat = 1;                 // TIFF's SampleFormat: 1 unsigned, 2 signed, 3 IEEE float
    std::vector<std::uint32_t> samples;   // row after row; palette indices for palette images
};

Expect refused(const std::string& why) { return Expect{why, DecodedImage::Kind::grey, 0, 1, {}}; }
Expect grey(int depth, std::vector<std::uint32_t> samples, int sampleFormat = 1) {
    return Expect{"", DecodedImage::Kind::grey, depth, sampleFormat, std::move(samples)};
}

struct Case {
    const char* name;
    int width, height;
    std::string header;  // after NCOLS and NROWS
    std::string pixels;
    bool greyRampPaletteFile;  // a .clr holding the grey ramp beside it
    Expect png, tiff, ppm;
};

const std::vector<std::uint32_t> kWords{0x0102, 0xfff8, 0x8000, 0x00ff};
const std::vector<std::uint32_t> kLongs{0x01020304, 0xfffffff8, 0x80000000, 0x000000ff};
const std::vector<std::uint32_t> kSigned16{0xfff8, 0x0005, 0x8000, 0x7fff};    // -8, 5, -32768, 32767
const std::vector<std::uint32_t> kSigned32{0xfffffff8, 0x00000005, 0x80000000, 0x7fffffff};
const std::vector<std::uint32_t> kFloats{bitsOf(1.5f), bitsOf(-2.25f), bitsOf(0.0f), bitsOf(-1e30f)};
const std::string kSignedRefusal = "PIXELTYPE SIGNEDINT samples cannot be written to ";
const std::string kFloatRefusal = "PIXELTYPE FLOAT samples cannot be written to ";
const std::string kAlternatives = "convert to tiff or raw";

std::vector<Case> cases() {
    return {
        {"lsbFirst16", 2, 2, "NBITS 16\nBYTEORDER I\n", littleEndian(kWords, 2), false,
         grey(16, kWords), grey(16, kWords), grey(16, kWords)},
        {"msbFirst16", 2, 2, "NBITS 16\nBYTEORDER M\n", bigEndian(kWords, 2), false,
         grey(16, kWords), grey(16, kWords), grey(16, kWords)},
        {"msbFirstSpelledOut16", 2, 2, "NBITS 16\nbyteorder msbfirst\n", bigEndian(kWords, 2), false,
         grey(16, kWords), grey(16, kWords), grey(16, kWords)},
        {"msbFirst32", 2, 2, "NBITS 32\nBYTEORDER M\n", bigEndian(kLongs, 4), false,
         refused("NBITS 32 cannot be converted to png"), grey(32, kLongs),
         refused("NBITS 32 cannot be converted to ppm")},
        {"signed8", 2, 2, "PIXELTYPE SIGNEDINT\n", std::string("\xf8\x05\x80\x7f", 4), false,
         refused(kSignedRefusal + "png"), grey(8, {0xf8, 0x05, 0x80, 0x7f}, 2), refused(kSignedRefusal + "ppm")},
        {"signed16", 2, 2, "NBITS 16\nPIXELTYPE SIGNEDINT\n", littleEndian(kSigned16, 2), false,
         refused(kSignedRefusal + "png"), grey(16, kSigned16, 2), refused(kSignedRefusal + "ppm")},
        {"signed16MsbFirst", 2, 2, "NBITS 16\nPIXELTYPE signedint\nBYTEORDER M\n", bigEndian(kSigned16, 2), false,
         refused(kSignedRefusal + "png"), grey(16, kSigned16, 2), refused(kSignedRefusal + "ppm")},
        {"signed32MsbFirst", 2, 2, "NBITS 32\nPIXELTYPE SIGNEDINT\nBYTEORDER MSBFIRST\n", bigEndian(kSigned32, 4),
         false, refused(kSignedRefusal + "png"), grey(32, kSigned32, 2), refused(kSignedRefusal + "ppm")},
        {"signed4", 2, 2, "NBITS 4\nPIXELTYPE SIGNEDINT\n", std::string("\xf8\x05", 2), false,
         refused("signed samples of 4 bits cannot be converted"), refused("signed samples of 4 bits cannot be converted"),
         refused("signed samples of 4 bits cannot be converted")},
        {"float32", 2, 2, "NBITS 32\nPIXELTYPE FLOAT\n", littleEndian(kFloats, 4), false,
         refused(kFloatRefusal + "png"), grey(32, kFloats, 3), refused(kFloatRefusal + "ppm")},
        {"float32MsbFirst", 2, 2, "NBITS 32\nPIXELTYPE FLOAT\nBYTEORDER M\n", bigEndian(kFloats, 4), false,
         refused(kFloatRefusal + "png"), grey(32, kFloats, 3), refused(kFloatRefusal + "ppm")},
        {"float16", 2, 2, "NBITS 16\nPIXELTYPE FLOAT\n", littleEndian(kWords, 2), false,
         refused("floating-point samples of 16 bits cannot be converted"),
         refused("floating-point samples of 16 bits cannot be converted"),
         refused("floating-point samples of 16 bits cannot be converted")},
        // A checkerboard of one bit: grey of its own depth where the format
        // holds it, else scaled to the full range of 8 bits.
        {"oneBitGrey", 8, 2, "NBITS 1\n", std::string("\xaa\x55", 2), false,
         grey(1, {1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1}),
         grey(1, {1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1}),
         grey(8, {255, 0, 255, 0, 255, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255})},
        {"twoBitGrey", 4, 2, "NBITS 2\n", std::string("\x1b\xe4", 2), false, grey(2, {0, 1, 2, 3, 3, 2, 1, 0}),
         grey(2, {0, 1, 2, 3, 3, 2, 1, 0}), grey(8, {0, 85, 170, 255, 255, 170, 85, 0})},
        {"fourBitGrey", 2, 2, "NBITS 4\n", std::string("\x0f\x79", 2), false, grey(4, {0, 15, 7, 9}),
         grey(4, {0, 15, 7, 9}), grey(8, {0, 255, 119, 153})},
        // A palette file's colours stand, even where they are the dark greys
        // of the ramp.
        {"oneBitWithPaletteFile", 8, 2, "NBITS 1\n", std::string("\xaa\x55", 2), true,
         Expect{"", DecodedImage::Kind::palette, 1, 1, {1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1}},
         Expect{"", DecodedImage::Kind::palette, 1, 1, {1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1}},
         Expect{"", DecodedImage::Kind::rgb, 8, 1,
                {1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0,
                 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1}}},
    };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<std::uint32_t> samplesOf(const DecodedImage& d) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            for (int c = 0; c < d.channels(); ++c) out.push_back(d.sample(x, y, c));
    return out;
}

class StoredValues : public ::testing::TestWithParam<Case> {};

TEST_P(StoredValues, EveryFormatHoldsTheStoredNumbersOrRefuses) {
    const Case& c = GetParam();
    TempDir dir;
    dir.write("in.hdr", "NCOLS " + std::to_string(c.width) + "\nNROWS " + std::to_string(c.height) + "\n" + c.header);
    dir.write("in.bil", c.pixels);
    if (c.greyRampPaletteFile) dir.write("in.clr", samples::paletteText(samples::greyRamp()));
    const struct {
        const char* format;
        const Expect& expect;
        DecodedImage (*decode)(const std::string&);
    } formats[] = {{"png", c.png, &decodePng}, {"tiff", c.tiff, &decodeTiff}, {"ppm", c.ppm, &decodePnm}};
    for (const char* jobs : {"1", "3"}) {
        for (const auto& f : formats) {
            SCOPED_TRACE(std::string(f.format) + " -j " + jobs);
            const std::string out = dir.file(std::string("out-") + jobs + "." + f.format);
            const ToolResult run = runTool({"convert", "-j", jobs, "--format", f.format, dir.file("in.bil"), "-o", out});
            if (!f.expect.refusal.empty()) {
                EXPECT_EQ(run.status, 1);
                EXPECT_TRUE(contains(run.err, dir.file("in.bil") + ": " + f.expect.refusal)) << run.err;
                if (contains(f.expect.refusal, "PIXELTYPE")) {
                    EXPECT_TRUE(contains(run.err, kAlternatives)) << run.err;
                }
                continue;
            }
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "") << "the stored numbers need no warning";
            const DecodedImage d = f.decode(out);
            EXPECT_EQ(d.kind, f.expect.kind);
            EXPECT_EQ(d.bitDepth, f.expect.bitDepth);
            if (std::string(f.format) == "tiff") {
                EXPECT_EQ(d.tiffSampleFormat, f.expect.sampleFormat);
            }
            if (std::string(f.format) == "ppm" && d.kind == DecodedImage::Kind::grey) {
                EXPECT_EQ(d.maxval, f.expect.bitDepth == 16 ? 65535 : 255);
            }
            EXPECT_EQ(samplesOf(d), f.expect.samples);
        }
    }
    // Raw and the checksum keep the bytes as the module delivers them: as stored.
    const ToolResult raw = runTool({"convert", dir.file("in.bil"), "--format", "raw", "-o", "-"});
    ASSERT_EQ(raw.status, 0) << raw.err;
    EXPECT_TRUE(raw.out == c.pixels);
    // The checksum hashes those bytes: the same as for the file read as stored least significant byte first.
    const std::string nbits = c.header.rfind("NBITS", 0) == 0 ? c.header.substr(0, c.header.find('\n') + 1) : "";
    dir.write("plain.hdr", "NCOLS " + std::to_string(c.width) + "\nNROWS " + std::to_string(c.height) + "\n" + nbits);
    dir.write("plain.bil", c.pixels);
    const ToolResult sum = runTool({"checksum", dir.file("in.bil")});
    const ToolResult plain = runTool({"checksum", dir.file("plain.bil")});
    ASSERT_EQ(sum.status, 0) << sum.err;
    EXPECT_EQ(sum.out.substr(0, 16), plain.out.substr(0, 16));
}

INSTANTIATE_TEST_SUITE_P(Headers, StoredValues, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// Three bands of more than 8 bits: the module delivers one byte per band and
// column, which no picture format takes for the image; raw writes them, and
// says what they are.
TEST(StoredValuesThreeBands, WiderThanAByteIsRefusedAndRawWarns) {
    TempDir dir;
    dir.write("deep.hdr", "NCOLS 2\nNROWS 1\nNBANDS 3\nNBITS 16\nBAND_RGB 123\n");
    dir.write("deep.bil", std::string("\x01\x02\x03\x04\x11\x12\x13\x14\x21\x22\x23\x24", 12));
    for (const char* format : {"png", "tiff", "ppm"}) {
        const ToolResult run = runTool({"convert", dir.file("deep.bil"), "--format", format, "-o", dir.file("x")});
        EXPECT_EQ(run.status, 1) << format;
        EXPECT_TRUE(contains(run.err, "NBITS 16 cannot be converted")) << run.err;
    }
    const ToolResult raw = runTool({"convert", dir.file("deep.bil"), "--format", "raw", "-o", "-"});
    EXPECT_EQ(raw.status, 0) << raw.err;
    EXPECT_TRUE(raw.out == std::string("\x01\x11\x21\x02\x12\x22", 6));
    EXPECT_TRUE(contains(raw.err, dir.file("deep.bil") + ": warning: three bands of 16 bits are delivered one byte per "
                                                           "band and column"))
        << raw.err;
    // Eight bits a band need no word.
    dir.write("rgb.hdr", "NCOLS 2\nNROWS 1\nNBANDS 3\nBAND_RGB 123\n");
    dir.write("rgb.bil", std::string(6, '\x07'));
    EXPECT_EQ(runTool({"convert", dir.file("rgb.bil"), "--format", "raw", "-o", "-"}).err, "");
}

} // namespace

namespace {

// info --stats counts the numbers stored: signed, floating point, in either byte order.
TEST(StoredValuesStats, AreOfTheNumbersStored) {
    TempDir dir;
    struct StatsCase {
        const char* name;
        std::string header;
        std::string pixels;
        std::string json;  // the stats as JSON
    };
    const StatsCase cases[] = {
        {"msbFirst16", "NBITS 16\nBYTEORDER M\n", bigEndian({0x0102, 0xfff8}, 2),
         "\"stats\":[{\"min\":258,\"max\":65528,\"mean\":32893}]"},
        {"signed16", "NBITS 16\nPIXELTYPE SIGNEDINT\n", littleEndian({0xfff8, 0x0006}, 2),
         "\"stats\":[{\"min\":-8,\"max\":6,\"mean\":-1}]"},
        {"signed8", "PIXELTYPE SIGNEDINT\n", std::string("\x80\x7f", 2), "\"stats\":[{\"min\":-128,\"max\":127,\"mean\":-0.5}]"},
        {"float32MsbFirst", "NBITS 32\nPIXELTYPE FLOAT\nBYTEORDER M\n", bigEndian({bitsOf(1.5f), bitsOf(-2.25f)}, 4),
         "\"stats\":[{\"min\":-2.25,\"max\":1.5,\"mean\":-0.375}]"},
        // No number at all: no minimum or maximum either, which JSON holds as null.
        {"float32NaN", "NBITS 32\nPIXELTYPE FLOAT\n", littleEndian({0x7fc00000, 0x7fc00000}, 4),
         "\"stats\":[{\"min\":null,\"max\":null,\"mean\":null}]"},
        // Whole numbers in digits, as the samples are, not as -1.5e+08.
        {"signed32", "NBITS 32\nPIXELTYPE SIGNEDINT\n", littleEndian({0xf70f2e80, 100000000}, 4),
         "\"stats\":[{\"min\":-150000000,\"max\":100000000,\"mean\":-25000000}]"},
    };
    for (const StatsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        dir.write(name + ".hdr", "NCOLS 2\nNROWS 1\n" + c.header);
        dir.write(name + ".bil", c.pixels);
        const ToolResult run = runTool({"info", "--json", "--stats", dir.file(name + ".bil")});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(contains(run.out, c.json)) << run.out;
    }
    // Three bands of 16 bits are not their samples: no figures made of their first bytes.
    dir.write("deep.hdr", "NCOLS 2\nNROWS 1\nNBANDS 3\nNBITS 16\nBAND_RGB 123\n");
    dir.write("deep.bil", std::string(12, '\x01'));
    const ToolResult deep = runTool({"info", "--stats", dir.file("deep.bil")});
    EXPECT_EQ(deep.status, 1);
    EXPECT_TRUE(contains(deep.err, "three bands of 16 bits are delivered one byte per band and column")) << deep.err;
}

} // namespace
