// The module's code, linked into this program with the DLL's compiler flags:
// every resolution step is rounded to a 64-bit real, so the results are the
// same bits as on x86-64. The rows include divisors where the x87 unit's
// extended precision would round the other way.
#include <memory>
#include <cstring>

#include "support/Check.h"
#include "support/Fixtures.h"
#include "host/HostCodes.h"
#include "host/ImageTags.h"
#include "analyzer/GeoSpotAnalyzer.h"
#include "reader/GeoSpotReader.h"

using namespace wintest;
using namespace host_codes;
using namespace image_tags;

TEST_CASE(resolutionIsRoundedToA64BitRealAfterEachStep) {
    const struct {
        const char* label;
        const char* keywords;
        double expected;  // bits as x86-64 computes them
        ResolutionUnit unit;
    } rows[] = {
        {"feet, XDIM 2", "MAPUNITS feet\nXDIM 2\nYDIM 2\n", 0.041666666666666664, unitInch},
        {"feet, XDIM 11", "MAPUNITS feet\nXDIM 11\nYDIM 11\n", 0x1.f07c1f07c1f08p-8, unitInch},
        {"meters, XDIM 3", "MAPUNITS meters\nXDIM 3\nYDIM 3\n", 0x1.b4e81b4e81b4ep-9, unitCentimetre},
        {"meters, XDIM 10", "MAPUNITS meters\nXDIM 10\nYDIM 10\n", 0.001, unitCentimetre},
        // Rounded first to the x87 unit's 64-bit mantissa and then to 53 bits,
        // these come out one unit in the last place higher and lower.
        {"feet, XDIM 2731", "MAPUNITS feet\nXDIM 2731\nYDIM 2731\n", 0x1.fff0007ffc001p-16, unitInch},
        {"feet, XDIM 4623", "MAPUNITS feet\nXDIM 4623\nYDIM 4623\n", 0x1.2e6c46f44765bp-16, unitInch},
    };
    for (const auto& row : rows) {
        Row label(row.label);
        TempFolder dir;
        dir.write("scene.hdr", "NCOLS 4\nNROWS 2\n" + Text(row.keywords));
        DiskHostFile file(dir.write("scene.bil", sequenceBytes(8)));
        geospot::GeoSpotAnalyzer analyzer;
        REQUIRE(analyzer.identify(&file, nullptr) == recognised);
        std::unique_ptr<FileReader> reader(analyzer.createReader(&file));
        REQUIRE(reader != nullptr && reader->open(0) == succeeded);
        const geospot::HeaderRecord& record = static_cast<geospot::GeoSpotReader&>(*reader).currentRecord();
        CHECK(std::memcmp(&record.xResolution, &row.expected, sizeof(double)) == 0);
        CHECK(std::memcmp(&record.yResolution, &row.expected, sizeof(double)) == 0);
        CHECK_EQ(record.resolutionUnit, row.unit);
    }
}
