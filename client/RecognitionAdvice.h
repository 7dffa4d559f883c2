// Why a file the module did not recognise is no image, in words for its
// user: the pixel file to name instead of a companion, or what keeps its
// header from describing it.
#pragma once

#include <cstdint>
#include <string>

namespace geospot_client {

// "not a GeoSPOT image", and why as far as the files tell, for the pixel file
// at path, of pixelFileBytes bytes.
std::string notAnImageWhy(const std::string& path, std::uint64_t pixelFileBytes);

} // namespace geospot_client
