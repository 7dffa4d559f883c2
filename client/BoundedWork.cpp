/*
 * Weighs the bytes an image's rows would come to against the size of its pixel file, and throws
 * when the first far exceeds the second.
 */
#include "BoundedWork.h"

#include <algorithm>
#include <string>

#include "ImageErrors.h"

namespace geospot_client {

namespace {

constexpr std::uint64_t kDeliveredPerStoredByte = 16;
constexpr std::uint64_t kDeliveredSlackBytes = std::uint64_t{16} << 20;

bool exceedsPixelFile(std::uint64_t deliveredBytes, std::uint64_t pixelFileBytes) {
    // The limit itself still passes: an empty pixel file may deliver 16 MiB, one of 1 MiB up to 32
    // MiB.
    return deliveredBytes > kDeliveredPerStoredByte * pixelFileBytes + kDeliveredSlackBytes;
}

} // namespace

void refuseUnboundedWork(const ImageInfo& info, std::uint64_t pixelFileBytes) {
    // A negative height counts as no rows; cast as it is, it would wrap to a huge unsigned number.
    const std::uint64_t delivered = info.rowBytes() * static_cast<std::uint64_t>(std::max(info.height, 0));
    if (exceedsPixelFile(delivered, pixelFileBytes)) {
        throw UnboundedWorkError("would deliver " + std::to_string(delivered) + " bytes of rows from a pixel file of " +
                                 std::to_string(pixelFileBytes) + " bytes, more than " +
                                 std::to_string(kDeliveredPerStoredByte) + " times its size plus " +
                                 std::to_string(kDeliveredSlackBytes >> 20) + " MiB; its header is likely wrong");
    }
}

} // namespace geospot_client
