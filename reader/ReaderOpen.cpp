// Opening a reader: the host file opens itself, then the header is read again
// for band order and ground resolution, and the palette or band buffers are
// prepared.
#include <cstdint>
#include <limits>

#include "header/HeaderText.h"
#include "host/HostCodes.h"
#include "host/HostFile.h"
#include "host/ImageTags.h"
#include "host/Limits.h"
#include "platform/ClassLibraryExceptions.h"
#include "reader/GeoSpotReader.h"

namespace geospot {

namespace {

constexpr double kInchesPerFoot = 0.08333333333333333;
constexpr double kCentimetresPerMetre = 0.01;

// One axis: 1/DIM pixels per unit, scaled to inch or centimetre where the
// unit is known; without DIM, one image per unit and no absolute unit. A DIM
// whose value does not convert still names the unit, over one image per unit.
void resolveAxis(const char* keyword, const HeaderText& header, const CString& mapUnits, std::int32_t pixels,
                 double& resolution, std::int32_t& unit) {
    double dim = 0.0;
    const Lookup found = header.lookUp(keyword, &dim);
    const bool given = found == Lookup::converted;
    resolution = given ? 1.0 / dim : 1.0 / static_cast<double>(static_cast<std::uint32_t>(pixels));
    if (found == Lookup::absent) {
        unit = image_tags::unitNone;
        return;
    }
    if (mapUnits.CompareNoCase("inches") == 0) {
        unit = image_tags::unitInch;
    } else if (mapUnits.CompareNoCase("feet") == 0) {
        if (given) resolution = resolution * kInchesPerFoot;
        unit = image_tags::unitInch;
    } else if (mapUnits.CompareNoCase("meters") == 0) {
        if (given) resolution = resolution * kCentimetresPerMetre;
        unit = image_tags::unitCentimetre;
    }
}

// Negative counts or offsets would make band rows read or seek outside the
// image; such headers are refused rather than read.
bool rowFieldsUsable(const HeaderRecord& r) {
    return r.ncols >= 0 && r.nbits >= 0 && r.bandRowBytes >= 0 && r.recordSkipBytes >= 0 && r.skipBytes >= 0;
}

static_assert(host_limits::kLargestRowBytes <= std::numeric_limits<std::size_t>::max(),
              "every row the module may hold fits its allocation size");

bool representable(std::uint64_t bytes) { return bytes <= host_limits::kLargestRowBytes; }

} // namespace

int GeoSpotReader::open(int mode) {
    // Rows are delivered only after an open that succeeded in full.
    layout = Layout::none;
    if (file->open(mode) == host_codes::failed) return host_codes::failed;  // the host's exceptions reach the host
    const bool prepared = platform::absorbFileOrMemoryFailure(false, [&] {
        HeaderText header;
        if (header.load(headerPath) != platform::TextLoad::loaded) return false;

        if (record.nbands == 3) {
            if (!prepareBands(header)) return false;
        } else {
            if (!loadPalette()) return false;
            if (record.nbands == 1 && !prepareSingleBand()) return false;
        }

        CString mapUnits;
        header.lookUp("MAPUNITS", &mapUnits);
        record.resolutionUnit = image_tags::unitNone;
        resolveAxis("XDIM", header, mapUnits, record.ncols, record.xResolution, record.resolutionUnit);
        resolveAxis("YDIM", header, mapUnits, record.nrows, record.yResolution, record.resolutionUnit);
        return true;
    });
    if (!prepared) return host_codes::failed;
    if (record.nbands == 3) layout = Layout::threeBands;
    else if (record.nbands == 1) layout = Layout::singleBand;
    return host_codes::succeeded;
}

// Row r of the pixel file starts at skipBytes + r × totalRowBytes, read in
// order. Three bands: each band is its record skip, then its bytes (a default
// band row counts that skip inside it); what the row holds beyond the three is
// passed over. Counts that come out negative describe no such row.
bool GeoSpotReader::prepareBands(const HeaderText& header) {
    freeBandBuffers();
    const HeaderRecord& r = record;
    if (!rowFieldsUsable(r)) return false;
    const std::int64_t bandRead =
        static_cast<std::int64_t>(r.bandRowBytes) - (r.bandRowHoldsRecordSkip ? r.recordSkipBytes : 0);
    const std::int64_t rowPass =
        static_cast<std::int64_t>(r.totalRowBytes) - 3 * (static_cast<std::int64_t>(r.recordSkipBytes) + bandRead);
    if (bandRead < 0 || rowPass < 0) return false;

    // Room for a band row as read and for the ncols bytes the interleave takes.
    // Both, and the row's tail, are at most a 32-bit field; only the host's
    // pixel row of three bytes a column can be too long.
    const auto bytes = static_cast<std::uint64_t>(bandRead > r.ncols ? bandRead : r.ncols);
    if (!representable(3 * static_cast<std::uint64_t>(r.ncols))) return false;
    bandReadBytes = static_cast<int>(bandRead);
    rowTailBytes = static_cast<int>(rowPass);
    // Zeroed: columns past a short band row are never read into and reach
    // the host as 0.
    for (auto& buffer : bandBuffer) buffer.allocate(static_cast<std::size_t>(bytes));

    record.bandRgb = 123;  // file order red, green, blue unless the header says otherwise
    header.lookUp("BAND_RGB", &record.bandRgb);
    switch (record.bandRgb) {
    case 1:
    case 123:
        bandTarget[0] = bandBuffer[0].data();
        bandTarget[1] = bandBuffer[1].data();
        bandTarget[2] = bandBuffer[2].data();
        break;
    case 3:
    case 321:
        bandTarget[0] = bandBuffer[2].data();
        bandTarget[1] = bandBuffer[1].data();
        bandTarget[2] = bandBuffer[0].data();
        break;
    default:
        return false;
    }
    return true;
}

// Single band: the record skip is part of the row; of the rest, the host's
// row (what the tags describe) takes at most its size and the remainder is
// passed over.
bool GeoSpotReader::prepareSingleBand() {
    const HeaderRecord& r = record;
    if (!rowFieldsUsable(r)) return false;
    const std::int64_t rowData = static_cast<std::int64_t>(r.totalRowBytes) - r.recordSkipBytes;
    if (rowData < 0) return false;
    const std::uint64_t hostRow =
        (static_cast<std::uint64_t>(r.ncols) * static_cast<std::uint64_t>(r.nbits) + 7) / 8;
    if (!representable(hostRow)) return false;
    const auto data = static_cast<std::uint64_t>(rowData);
    rowReadBytes = static_cast<int>(data < hostRow ? data : hostRow);
    rowTailBytes = static_cast<int>(data - static_cast<std::uint64_t>(rowReadBytes));
    return true;
}

} // namespace geospot
