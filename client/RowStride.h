// How many bytes of its pixel file each row of an image takes, learnt from
// the host file's position after rows 0 and 1 are delivered in turn: every
// row takes the same, so rows can then be passed by moving the file.
#pragma once

#include <cstdint>

namespace geospot_client {

class RowStride {
public:
    // Row `row` was delivered, leaving the host file at `position`.
    void delivered(std::int32_t row, std::uint64_t position);
    bool known() const { return isKnown; }
    std::uint64_t bytes() const { return stride; }  // once known

private:
    std::int32_t lastRow = -1;
    std::uint64_t rowZeroEnd = 0;
    std::uint64_t stride = 0;
    bool isKnown = false;
};

} // namespace geospot_client
