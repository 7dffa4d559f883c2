// Recognition by content: the header beside the pixel file must describe a
// pixel file of exactly the length the host reports.
#include <cstdint>

#include "analyzer/GeoSpotAnalyzer.h"
#include "header/HeaderText.h"
#include "host/HostFile.h"
#include "platform/ClassLibraryExceptions.h"

namespace geospot {

namespace {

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
        if (header.load(path) != platform::TextLoad::loaded) return false;

        HeaderRecord& r = record;
        // Each field holds its default before its lookup; a value that
        // converts replaces it.
        if (header.lookUp("NCOLS", &r.ncols) == Lookup::absent) return false;
        if (header.lookUp("NROWS", &r.nrows) == Lookup::absent) return false;
        r.nbits = 8;
        header.lookUp("NBITS", &r.nbits);
        r.skipBytes = 0;
        header.lookUp("SKIPBYTES", &r.skipBytes);
        r.nbands = 1;
        header.lookUp("NBANDS", &r.nbands);
        r.recordSkipBytes = 0;
        header.lookUp("RECORDSKIPBYTES", &r.recordSkipBytes);

        const bool countsValid = r.ncols >= 0 && r.nrows >= 0 && r.nbits >= 0 && r.nbands >= 0 &&
                                 r.skipBytes >= 0 && r.recordSkipBytes >= 0;

        // The default row sizes are exact: one that fits its 32-bit field is
        // stored as it is, one that does not makes no GeoSPOT layout.
        const std::int64_t rowBits = static_cast<std::int64_t>(r.nbits) * r.ncols;
        const std::int64_t exactBandRow = rowBits / 8 + r.recordSkipBytes;
        r.bandRowBytes = storedDefault(exactBandRow);
        const bool bandRowGiven = header.lookUp("BANDROWBYTES", &r.bandRowBytes) == Lookup::converted;
        r.bandRowHoldsRecordSkip = !bandRowGiven;
        if (!bandRowGiven && !(countsValid && fitsField(exactBandRow))) return false;

        const std::int64_t exactTotalRow = static_cast<std::int64_t>(r.nbands) * r.bandRowBytes;
        r.totalRowBytes = storedDefault(exactTotalRow);
        const bool totalRowGiven = header.lookUp("TOTALROWBYTES", &r.totalRowBytes) == Lookup::converted;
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
        // Guards the casts into the 32-bit fields below; it changes no answer.
        // A whole-byte total row past 32 bits stays below 2^32 (the exact
        // row, which fits, plus a byte a band), so cast it would be negative
        // and demand 2^63 bytes or more; with no rows or no bands it demands
        // what the exact rows did, which did not match.
        if (!fitsField(wholeBandRow) || !fitsField(wholeTotalRow)) return false;
        if (length != demandedLength(r.skipBytes, r.nrows, static_cast<std::int32_t>(wholeTotalRow))) return false;
        r.bandRowBytes = static_cast<std::int32_t>(wholeBandRow);
        r.totalRowBytes = static_cast<std::int32_t>(wholeTotalRow);
        return true;
    });
}

} // namespace geospot
