// Rows in sequence from the host file, each taking the totalRowBytes the size
// rule gives it: single-band rows as stored, three-band rows, stored band after
// band, interleaved into pixel order.
#include <cstdint>

#include "host/HostCodes.h"
#include "host/HostFile.h"
#include "reader/GeoSpotReader.h"
#include "reader/Interleave.h"

namespace geospot {

using host_codes::failed;
using host_codes::fromCurrent;
using host_codes::fromStart;
using host_codes::succeeded;

int GeoSpotReader::readRow(int row, void* buffer) {
    if (layout == Layout::none) return failed;
    if (row == 0) file->seek(record.skipBytes, fromStart);

    if (layout == Layout::singleBand) {
        if (record.recordSkipBytes != 0) file->seek(record.recordSkipBytes, fromCurrent);
        if (file->read(buffer, rowReadBytes) != rowReadBytes) return failed;
        if (rowTailBytes != 0) file->seek(rowTailBytes, fromCurrent);
        return succeeded;
    }

    for (std::uint8_t* target : bandTarget) {
        if (record.recordSkipBytes != 0) file->seek(record.recordSkipBytes, fromCurrent);
        if (file->read(target, bandReadBytes) != bandReadBytes) return failed;
    }
    if (rowTailBytes != 0) file->seek(rowTailBytes, fromCurrent);
    interleaveBands(bandBuffer[0].data(), bandBuffer[1].data(), bandBuffer[2].data(), static_cast<std::uint8_t*>(buffer),
                    static_cast<std::size_t>(static_cast<std::uint32_t>(record.ncols)));
    return succeeded;
}

} // namespace geospot
