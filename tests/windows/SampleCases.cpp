// The bundled sample images through the DLL, against what the Linux build
// of the same module code delivers: every tag and every row of every
// sample. scripts/test-windows.sh makes the reference with the Linux
// geospot (its raw rows and its tags) and names both folders:
//   GEOSPOT_SAMPLES    the samples (NAME.bil, NAME.hdr, NAME.clr or .pal)
//   GEOSPOT_REFERENCE  NAME.raw for each, and samples.txt: one line each of
//                      NAME width height bits bands photometric unit x y
//                      and the 768 colour map components, or "-"
#include <cstdint>
#include <cstring>

#include "support/Check.h"
#include "support/Fixtures.h"
#include "support/HostRuntime.h"
#include "support/Image.h"

using namespace wintest;

namespace {

// Reads the numbers and words of samples.txt one by one.
class Words {
public:
    explicit Words(const Text& text) : p(text.c_str()) {}
    bool atLineEnd() {
        while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
        return *p == '\n' || *p == '\0';
    }
    bool nextLine() {
        while (*p != '\0' && *p != '\n') ++p;
        if (*p == '\n') ++p;
        return *p != '\0';
    }
    Text word() {
        atLineEnd();
        const char* start = p;
        while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
        return Text(start, static_cast<std::size_t>(p - start));
    }
    long integer() { return strtol(word().c_str(), nullptr, 10); }
    double real() { return strtod(word().c_str(), nullptr); }

private:
    const char* p;
};

bool near(double actual, double expected) {
    const double difference = actual > expected ? actual - expected : expected - actual;
    const double scale = expected < 0 ? -expected : expected;
    return difference <= 1e-6 * scale;
}

} // namespace

TEST_CASE(everySampleReadsAsTheLinuxBuildReadsIt) {
    const Text samples = environment("GEOSPOT_SAMPLES");
    const Text reference = environment("GEOSPOT_REFERENCE");
    if (samples.empty() || reference.empty()) {
        fail(__FILE__, __LINE__, "GEOSPOT_SAMPLES and GEOSPOT_REFERENCE name the samples and their reference "
                                 "(scripts/test-windows.sh sets them)");
        return;
    }
    const Text list = readWholeFile(reference + "\\samples.txt");
    Words words(list);
    int checked = 0;
    do {
        if (words.atLineEnd()) continue;
        const Text name = words.word();
        Row label(name);
        DiskHostFile file(samples + "\\" + name + ".bil");
        OpenedImage image = openImage(file);
        REQUIRE(image.identified == recognised);
        REQUIRE(image.opened == succeeded);
        FileReader& reader = *image.reader;

        const std::int32_t width = tagInt(reader, imageWidth);
        const std::int32_t height = tagInt(reader, imageLength);
        const std::int32_t bits = tagInt(reader, bitsPerSample);
        const std::int32_t bands = tagInt(reader, samplesPerPixel);
        CHECK_EQ(static_cast<long>(width), words.integer());
        CHECK_EQ(static_cast<long>(height), words.integer());
        CHECK_EQ(static_cast<long>(bits), words.integer());
        CHECK_EQ(static_cast<long>(bands), words.integer());
        CHECK_EQ(static_cast<long>(tagInt(reader, photometricInterpretation)), words.integer());
        CHECK_EQ(static_cast<long>(tagInt(reader, resolutionUnit)), words.integer());
        const double x = words.real();
        const double y = words.real();
        CHECK(near(tagReal(reader, xResolution), x));
        CHECK(near(tagReal(reader, yResolution), y));

        const Text palette = words.word();
        if (palette != "-") {
            const ColorMapEntry* map = tagColorMap(reader);
            REQUIRE(map != nullptr);
            long first[3] = {strtol(palette.c_str(), nullptr, 10), words.integer(), words.integer()};
            bool same = map[0].c0 == first[0] && map[0].c1 == first[1] && map[0].c2 == first[2];
            for (int i = 1; i < kColorMapEntries; ++i) {
                const long c0 = words.integer(), c1 = words.integer(), c2 = words.integer();
                same = same && map[i].c0 == c0 && map[i].c1 == c1 && map[i].c2 == c2 && map[i].alpha == 255;
            }
            CHECK(same);
        }

        const Text rows = readWholeFile(reference + "\\" + name + ".raw");
        const std::size_t rowBytes =
            bands == 3 ? 3 * static_cast<std::size_t>(width) : (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 7) / 8;
        REQUIRE(rows.size() == rowBytes * static_cast<std::size_t>(height));
        Text row(rowBytes, '\0');
        int differing = 0;
        for (std::int32_t y0 = 0; y0 < height; ++y0) {
            if (reader.readRow(y0, row.data()) != succeeded ||
                std::memcmp(row.data(), rows.data() + rowBytes * static_cast<std::size_t>(y0), rowBytes) != 0)
                ++differing;
        }
        CHECK_EQ(differing, 0);
        ++checked;
    } while (words.nextLine());
    CHECK(checked > 0);  // samples.txt named some
}
