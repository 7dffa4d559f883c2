/*
 * Takes the stride from rows 0 and 1 delivered back to back: ends at 1000 and 1600 give 600.
 */
#include "RowStride.h"

namespace geospot_client {

void RowStride::delivered(std::int32_t row, std::uint64_t position) {
    if (row == 0) {
        rowZeroEnd = position;
    } else if (row == 1 && lastRow == 0 && position >= rowZeroEnd) {
        stride = position - rowZeroEnd;
        isKnown = true;
    }
    lastRow = row;
}

} // namespace geospot_client
