// A header and a pixel-file length through identify. The first four bytes
// are the length the host reports (little-endian); the rest is the header.
#include <cstdint>

#include "FuzzWorkspace.h"
#include "HeaderOracle.h"
#include "MemoryHostFile.h"
#include "Require.h"
#include "analyzer/GeoSpotAnalyzer.h"
#include "host/HostCodes.h"

namespace {

using fuzzing::require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const auto& workspace = fuzzing::FuzzWorkspace::instance();
    workspace.write("scene.hdr", data + 4, size - 4);

    const std::uint32_t length = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                 static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    testing_support::MemoryHostFile file(workspace.file("scene.bil"), length);

    geospot::GeoSpotAnalyzer analyzer;
    const int result = analyzer.identify(&file, nullptr);
    require(result == host_codes::notRecognised || result == host_codes::recognised);
    // Recognised exactly when the header text, read on its own, demands this
    // length; then the record holds that layout.
    const fuzzing::HeaderLayout expected =
        fuzzing::expectedLayout(reinterpret_cast<const char*>(data + 4), size - 4, file.lengthValue);
    require((result == host_codes::recognised) == expected.recognised);
    if (result == host_codes::recognised) {
        const geospot::HeaderRecord& r = analyzer.currentRecord();
        require(r.ncols == expected.ncols && r.nrows == expected.nrows && r.nbits == expected.nbits &&
                r.nbands == expected.nbands && r.skipBytes == expected.skipBytes &&
                r.recordSkipBytes == expected.recordSkipBytes && r.bandRowBytes == expected.bandRowBytes &&
                r.totalRowBytes == expected.totalRowBytes);
        require(analyzer.currentHeaderPath() == workspace.file("scene.hdr").c_str());
    }
    return 0;
}
