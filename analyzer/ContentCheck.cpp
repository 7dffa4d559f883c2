// Recognition by content: the header beside the pixel file must describe a
// pixel file of exactly the length the host reports.
#include <cstdint>

#include "analyzer/GeoSpotAnalyzer.h"
#include "header/HeaderText.h"
#include "header/KeywordScanner.h"
#include "header/ValueScan.h"
#include "host/HostFile.h"
#include "platform/AbsorbFailures.h"

namespace geospot {

namespace {

// Looks keyword up into field, which holds its default. Reports whether a
// value converted (so that the default no longer stands).
bool lookUp(const char* keyword, const HeaderText& header, std::int32_t& field, bool& found) {
    const char* valueText = findKeywordValue(keyword, header.text(), header.length());
    found = valueText != nullptr;
    return found && scanInt32(valueText, &field);
}

bool fitsField(std::int64_t value) { return value >= 0 && value <= INT32_MAX; }

} // namespace

bool GeoSpotAnalyzer::checkHeader(const CString& path, HostFile* file) {
    return platform::absorbFileOrMemoryFailure(false, [&] {
        HeaderText header;
        if (header.load(path) != TextLoad::loaded) return false;

        HeaderRecord& r = record;
        bool found = false;
        lookUp("NCOLS", header, r.ncols, found);
        if (!found) return false;
        lookUp("NROWS", header, r.nrows, found);
        if (!found) return false;

        r.nbits = 8;
        lookUp("NBITS", header, r.nbits, found);
        r.skipBytes = 0;
        lookUp("SKIPBYTES", header, r.skipBytes, found);
        r.nbands = 1;
        lookUp("NBANDS", header, r.nbands, found);
        r.recordSkipBytes = 0;
        lookUp("RECORDSKIPBYTES", header, r.recordSkipBytes, found);

        const bool countsValid = r.ncols >= 0 && r.nrows >= 0 && r.nbits >= 0 && r.nbands >= 0 &&
                                 r.skipBytes >= 0 && r.recordSkipBytes >= 0;

        // The defaults are stored as the format's 32-bit arithmetic gives them;
        // a default that stands must also be exact.
        const std::int64_t exactBandRow =
            static_cast<std::int64_t>(r.nbits) * r.ncols / 8 + static_cast<std::int64_t>(r.recordSkipBytes);
        r.bandRowBytes = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(r.nbits) * static_cast<std::uint32_t>(r.ncols) / 8u +
            static_cast<std::uint32_t>(r.recordSkipBytes));
        const bool bandRowGiven = lookUp("BANDROWBYTES", header, r.bandRowBytes, found);
        if (!bandRowGiven && !(countsValid && fitsField(exactBandRow))) return false;

        const std::int64_t exactTotalRow = static_cast<std::int64_t>(r.nbands) * r.bandRowBytes;
        r.totalRowBytes = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.nbands) *
                                                    static_cast<std::uint32_t>(r.bandRowBytes));
        const bool totalRowGiven = lookUp("TOTALROWBYTES", header, r.totalRowBytes, found);
        if (!totalRowGiven && !(r.bandRowBytes >= 0 && fitsField(exactTotalRow))) return false;

        if (!countsValid || r.bandRowBytes < 0 || r.totalRowBytes < 0) return false;

        const std::uint64_t length = file->length();
        const std::uint64_t demanded = static_cast<std::uint64_t>(r.skipBytes) +
                                       static_cast<std::uint64_t>(r.nrows) * static_cast<std::uint64_t>(r.totalRowBytes);
        return length == demanded;
    });
}

} // namespace geospot
