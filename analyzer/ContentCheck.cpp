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

// A default row size as its field holds it: the exact value where it fits,
// else its low 32 bits (the header is then refused unless the size is given).
std::int32_t storedDefault(std::int64_t exact) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(exact)));
}

std::uint64_t demandedLength(std::int32_t skipBytes, std::int32_t nrows, std::int32_t totalRowBytes) {
    return static_cast<std::uint64_t>(skipBytes) +
           static_cast<std::uint64_t>(nrows) * static_cast<std::uint64_t>(totalRowBytes);
}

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

        // The default row sizes are exact: one that fits its 32-bit field is
        // stored as it is, one that does not makes no GeoSPOT layout.
        const std::int64_t rowBits = static_cast<std::int64_t>(r.nbits) * r.ncols;
        const std::int64_t exactBandRow = rowBits / 8 + r.recordSkipBytes;
        r.bandRowBytes = storedDefault(exactBandRow);
        const bool bandRowGiven = lookUp("BANDROWBYTES", header, r.bandRowBytes, found);
        r.bandRowHoldsRecordSkip = !bandRowGiven;
        if (!bandRowGiven && !(countsValid && fitsField(exactBandRow))) return false;

        const std::int64_t exactTotalRow = static_cast<std::int64_t>(r.nbands) * r.bandRowBytes;
        r.totalRowBytes = storedDefault(exactTotalRow);
        const bool totalRowGiven = lookUp("TOTALROWBYTES", header, r.totalRowBytes, found);
        if (!totalRowGiven && !(r.bandRowBytes >= 0 && fitsField(exactTotalRow))) return false;

        if (!countsValid || r.bandRowBytes < 0 || r.totalRowBytes < 0) return false;

        const std::uint64_t length = file->length();
        if (length == demandedLength(r.skipBytes, r.nrows, r.totalRowBytes)) return true;

        // Sub-byte band rows of odd width may also be stored with their last
        // part byte whole; the dropped-remainder size, tried first, holds
        // where both match.
        if (bandRowGiven || totalRowGiven || rowBits % 8 == 0) return false;
        const std::int64_t wholeBandRow = exactBandRow + 1;
        const std::int64_t wholeTotalRow = r.nbands * wholeBandRow;
        if (!fitsField(wholeBandRow) || !fitsField(wholeTotalRow)) return false;
        if (length != demandedLength(r.skipBytes, r.nrows, static_cast<std::int32_t>(wholeTotalRow))) return false;
        r.bandRowBytes = static_cast<std::int32_t>(wholeBandRow);
        r.totalRowBytes = static_cast<std::int32_t>(wholeTotalRow);
        return true;
    });
}

} // namespace geospot
