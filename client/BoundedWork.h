// The bound on the work of one image: a pixel file delivers at most 8 bytes
// per byte it stores (three bands of 1 bit each become three bytes), so rows
// beyond twice that, plus some slack for small oddities, come from a header
// that does not describe its file.
#pragma once

#include <cstdint>

#include "ImageInfo.h"

namespace geospot_client {

// Throws UnboundedWorkError, saying by how much, for an image whose rows
// would come to more than 16 times its pixel file of pixelFileBytes bytes
// plus 16 MiB.
void refuseUnboundedWork(const ImageInfo& info, std::uint64_t pixelFileBytes);

} // namespace geospot_client
