// A header and a pixel-file length through identify. The first four bytes
// are the length the host reports (little-endian); the rest is the header.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzHostFile.h"
#include "FuzzWorkspace.h"
#include "analyzer/GeoSpotAnalyzer.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const auto& workspace = fuzzing::FuzzWorkspace::instance();
    workspace.write("scene.hdr", data + 4, size - 4);

    fuzzing::FuzzHostFile file(workspace.file("scene.bil"), {});
    file.lengthValue = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                       static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;

    geospot::GeoSpotAnalyzer analyzer;
    const int result = analyzer.identify(&file, nullptr);
    require(result == 0 || result == 2);
    if (result == 2) {
        // Recognition means the size rule holds exactly, with no count negative.
        const geospot::HeaderRecord& r = analyzer.currentRecord();
        require(r.ncols >= 0 && r.nrows >= 0 && r.nbits >= 0 && r.nbands >= 0 && r.skipBytes >= 0 &&
                r.recordSkipBytes >= 0 && r.bandRowBytes >= 0 && r.totalRowBytes >= 0);
        const std::uint64_t demanded = static_cast<std::uint64_t>(r.skipBytes) +
                                       static_cast<std::uint64_t>(r.nrows) * static_cast<std::uint64_t>(r.totalRowBytes);
        require(demanded == file.lengthValue);
        require(analyzer.currentHeaderPath() == workspace.file("scene.hdr").c_str());
    }
    return 0;
}
