// A whole image through the module as a host drives it: identify,
// createReader, open, every tag, then readRow for every row and beyond the
// last. Input layout:
//   byte 0   flags: bits 0-1 palette (0 none, 1 ".clr", 2 ".pal", 3 an empty
//            ".clr" beside a ".pal"), bit 2 keep the pixel bytes as given
//            (otherwise they are stretched to the length the header demands),
//            bit 3 open twice, bit 4 read the rows a second time from row 0
//   byte 1   the read (1-based) that comes up short; 0 for none
//   byte 2   how many bytes that read stores
//   then     header text ["\n#PALETTE\n" palette text] ["\n#PIXELS\n" pixel bytes]
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FuzzWorkspace.h"
#include "MemoryHostFile.h"
#include "Require.h"
#include "HeaderOracle.h"
#include "analyzer/GeoSpotAnalyzer.h"
#include "host/HostCodes.h"
#include "host/ImageTags.h"
#include "reader/GeoSpotReader.h"

namespace {

constexpr std::uint64_t kWorkLimit = 4u << 20;  // bytes of pixels, band buffers or rows per input
constexpr std::int64_t kRowLimit = 100000;

using fuzzing::require;

struct Parts {
    std::string header, palette, pixels;
    bool hasPalette = false;
};

Parts split(const char* text, std::size_t size) {
    static const std::string kPalette = "\n#PALETTE\n";
    static const std::string kPixels = "\n#PIXELS\n";
    Parts parts;
    std::string all(text, size);
    std::size_t pixelAt = all.find(kPixels);
    if (pixelAt != std::string::npos) {
        parts.pixels = all.substr(pixelAt + kPixels.size());
        all.resize(pixelAt);
    }
    std::size_t paletteAt = all.find(kPalette);
    if (paletteAt != std::string::npos) {
        parts.palette = all.substr(paletteAt + kPalette.size());
        parts.hasPalette = true;
        all.resize(paletteAt);
    }
    parts.header = all;
    return parts;
}

void writeText(const char* name, const std::string& text) {
    fuzzing::FuzzWorkspace::instance().write(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The pixel bytes stretched (repeated) or cut to length; a counting pattern
// when none were given.
std::vector<std::uint8_t> stretch(const std::string& pixels, std::size_t length) {
    std::vector<std::uint8_t> out(length);
    for (std::size_t i = 0; i < length; ++i) {
        out[i] = pixels.empty() ? static_cast<std::uint8_t>(i * 7 + 1)
                                : static_cast<std::uint8_t>(pixels[i % pixels.size()]);
    }
    return out;
}

std::uint64_t demandedLength(const geospot::HeaderRecord& r) {
    if (r.skipBytes < 0 || r.nrows < 0 || r.totalRowBytes < 0) return UINT64_MAX;
    return static_cast<std::uint64_t>(r.skipBytes) +
           static_cast<std::uint64_t>(r.nrows) * static_cast<std::uint64_t>(r.totalRowBytes);
}

// At least the band buffers that open allocates, worked out here on its own
// rather than with the module's formula (an upper bound is all it must be),
// so that absurd but valid sizes are passed over rather than allocated.
std::uint64_t bandBufferBytes(const geospot::HeaderRecord& r) {
    if (r.nbands != 3) return 0;
    const std::uint64_t cols = static_cast<std::uint32_t>(r.ncols);
    const std::uint64_t bits = static_cast<std::uint32_t>(r.nbits);
    std::uint64_t bytes = bits * cols / 8;
    bytes = std::max<std::uint64_t>(bytes, static_cast<std::uint32_t>(r.bandRowBytes));
    bytes = std::max<std::uint64_t>(bytes, cols);
    return 3 * bytes;
}

void queryTags(geospot::GeoSpotReader& reader) {
    using namespace image_tags;
    // The answered tags of one word, then tags no reader answers (259 is TIFF's compression).
    for (int tag : std::initializer_list<int>{imageWidth, imageLength, bitsPerSample, photometricInterpretation,
                                              samplesPerPixel, xResolution, yResolution, resolutionUnit, 259, -1, 0,
                                              321}) {
        std::uint32_t word = 0xdeadbeefu;
        const int supported = reader.getTag(tag, &word);
        require(supported == host_codes::failed || supported == host_codes::succeeded);
        if (supported == host_codes::failed) require(word == 0xdeadbeefu);
    }
    const geospot::PaletteEntry* map = nullptr;
    require(reader.getTag(image_tags::colorMap, &map) == host_codes::succeeded && map != nullptr);
    unsigned sum = 0;
    for (int i = 0; i < geospot::kPaletteSize; ++i) {
        sum += static_cast<unsigned>(map[i].c0) + map[i].c1 + map[i].c2 + map[i].alpha;
    }
    // Touch every byte of the map, so that an address outside the reader shows.
    static volatile unsigned sink;
    sink = sum;
    (void)sink;
}

std::int32_t tag(geospot::GeoSpotReader& reader, int number) {
    std::int32_t value = 0;
    require(reader.getTag(number, &value) == host_codes::succeeded);
    return value;
}

// What readRow must deliver for the rows read in sequence from row 0, when
// no read comes up short on purpose: row r starts at skipBytes + r ×
// totalRowBytes of the layout the header text gives, and once a row fails
// (past the file's end) every later one does.
class RowModel {
public:
    RowModel(const fuzzing::HeaderLayout& l, std::int32_t bandRgb, const std::vector<std::uint8_t>& bytes)
        : layout(l), reversed(bandRgb == 3 || bandRgb == 321), content(bytes) {}

    // Expected result and, when succeeded, the expected host row.
    int next(std::vector<std::uint8_t>& expected, std::size_t hostRow) {
        if (failed) return host_codes::failed;
        const std::uint64_t size = content.size();
        const std::uint64_t skip = static_cast<std::uint64_t>(layout.recordSkipBytes);
        const std::uint64_t rowAt = static_cast<std::uint64_t>(layout.skipBytes) +
                                    row++ * static_cast<std::uint64_t>(layout.totalRowBytes);
        if (layout.nbands == 1) {
            const std::uint64_t data = static_cast<std::uint64_t>(layout.totalRowBytes) - skip;
            const std::uint64_t store = std::min<std::uint64_t>(data, hostRow);
            const std::uint64_t at = rowAt + skip;
            if (store != 0 && at + store > size) return fail();
            expected.assign(content.begin() + static_cast<std::ptrdiff_t>(store != 0 ? at : 0),
                            content.begin() + static_cast<std::ptrdiff_t>(store != 0 ? at + store : 0));
            return host_codes::succeeded;
        }
        const std::uint64_t band = static_cast<std::uint64_t>(layout.bandRowBytes) - (layout.bandRowGiven ? 0 : skip);
        const std::size_t cols = static_cast<std::size_t>(layout.ncols);
        expected.assign(3 * cols, 0);
        for (std::uint64_t b = 0; b < 3; ++b) {
            const std::uint64_t at = rowAt + b * (skip + band) + skip;
            if (band != 0 && at + band > size) return fail();
            const std::size_t slot = reversed ? 2 - b : b;
            for (std::size_t i = 0; i < cols && i < band; ++i) expected[3 * i + slot] = content[at + i];
        }
        return host_codes::succeeded;
    }

private:
    int fail() {
        failed = true;
        return host_codes::failed;
    }

    const fuzzing::HeaderLayout& layout;
    bool reversed;
    const std::vector<std::uint8_t>& content;
    std::uint64_t row = 0;
    bool failed = false;
};

// Reads every row and two beyond; with a layout, each row must be what the
// layout says.
void readRows(geospot::GeoSpotReader& reader, testing_support::MemoryHostFile& file, const fuzzing::HeaderLayout* layout,
              bool twice) {
    const geospot::HeaderRecord& r = reader.currentRecord();
    const std::int32_t ncols = tag(reader, image_tags::imageWidth);
    const std::int32_t nrows = tag(reader, image_tags::imageLength);
    const std::int32_t nbits = tag(reader, image_tags::bitsPerSample);
    const std::int32_t nbands = tag(reader, image_tags::samplesPerPixel);
    if (ncols < 0 || nrows < 0 || nbits < 0) return;

    if (nbands != 1 && nbands != 3) {
        // No row layout for these: nothing is read.
        std::uint8_t scratch[16];
        const int readsBefore = file.reads;
        require(reader.readRow(0, scratch) == host_codes::failed && file.reads == readsBefore);
        return;
    }
    const std::uint64_t hostRow = nbands == 1 ? (static_cast<std::uint64_t>(ncols) * static_cast<std::uint64_t>(nbits) + 7) / 8
                                              : 3 * static_cast<std::uint64_t>(ncols);
    if (hostRow > kWorkLimit || nrows > kRowLimit) return;
    const std::uint64_t perRow = std::max<std::uint64_t>(hostRow, static_cast<std::uint32_t>(r.totalRowBytes));
    if (perRow * static_cast<std::uint64_t>(nrows) > 4 * kWorkLimit) return;

    for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
        std::optional<RowModel> model;
        if (layout != nullptr) model.emplace(*layout, r.bandRgb, file.content);
        std::vector<std::uint8_t> expected;
        // Exactly sized, so that a store past the host's row is caught.
        std::vector<std::uint8_t> row(static_cast<std::size_t>(hostRow));
        for (std::int32_t i = 0; i <= nrows + 1; ++i) {
            const int delivered = reader.readRow(i, row.data());
            require(delivered == host_codes::failed || delivered == host_codes::succeeded);
            if (!model) continue;
            const int want = model->next(expected, static_cast<std::size_t>(hostRow));
            require(delivered == want);
            if (delivered == host_codes::succeeded) require(std::equal(expected.begin(), expected.end(), row.begin()));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t flags = data[0];
    const int shortReadAt = data[1];
    const int shortReadBytes = data[2];
    const Parts parts = split(reinterpret_cast<const char*>(data + 3), size - 3);
    const auto& workspace = fuzzing::FuzzWorkspace::instance();

    writeText("image.hdr", parts.header);
    workspace.remove("image.clr");
    workspace.remove("image.pal");
    switch (flags & 3) {
    case 1: writeText("image.clr", parts.palette); break;
    case 2: writeText("image.pal", parts.palette); break;
    case 3:
        writeText("image.clr", "");
        writeText("image.pal", parts.palette);
        break;
    default: break;
    }

    testing_support::MemoryHostFile file(workspace.file("image.bil"),
                                         std::vector<std::uint8_t>(parts.pixels.begin(), parts.pixels.end()));
    auto analyzer = std::make_unique<geospot::GeoSpotAnalyzer>();
    int recognised = analyzer->identify(&file, nullptr);
    require(recognised == host_codes::notRecognised || recognised == host_codes::recognised);
    if (recognised == host_codes::notRecognised && (flags & 4) == 0) {
        const std::uint64_t demanded = demandedLength(analyzer->currentRecord());
        if (demanded <= kWorkLimit) {
            file.content = stretch(parts.pixels, static_cast<std::size_t>(demanded));
            file.lengthValue = static_cast<std::uint32_t>(demanded);
            recognised = analyzer->identify(&file, nullptr);
        }
    }

    std::unique_ptr<FileReader> base(analyzer->createReader(&file));
    require(base != nullptr);
    auto& reader = static_cast<geospot::GeoSpotReader&>(*base);
    analyzer.reset();  // a reader keeps no link to its analyzer
    if (bandBufferBytes(reader.currentRecord()) > kWorkLimit) return 0;

    file.shortReadAt(shortReadAt, shortReadBytes);
    const int opens = (flags & 8) != 0 ? 2 : 1;
    int opened = 0;
    for (int i = 0; i < opens; ++i) {
        opened = reader.open(0);
        require(opened == host_codes::failed || opened == host_codes::succeeded);
    }
    queryTags(reader);
    if (opened == host_codes::failed) {
        std::uint8_t scratch[16];
        const int readsBefore = file.reads;
        require(reader.readRow(0, scratch) == host_codes::failed && file.reads == readsBefore);
        return 0;
    }
    if (reader.currentRecord().nbands != 3) {
        const geospot::PaletteEntry* map = nullptr;
        reader.getTag(image_tags::colorMap, &map);
        for (int i = 0; i < geospot::kPaletteSize; ++i) require(map[i].alpha == 255);
    }
    // The layout the header text gives, worked out apart from the module.
    const fuzzing::HeaderLayout layout = fuzzing::expectedLayout(parts.header.data(), parts.header.size(), file.lengthValue);
    require(layout.recognised == (recognised == host_codes::recognised));
    readRows(reader, file, recognised == host_codes::recognised && shortReadAt == 0 ? &layout : nullptr, (flags & 16) != 0);
    return 0;
}
