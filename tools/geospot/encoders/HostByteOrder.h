// The byte order of the machine geospot runs on: the module delivers samples
// wider than 8 bits little-endian, and libtiff's encoders want them in host order.
#pragma once

namespace geospot_tool {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
inline constexpr bool kBigEndianHost = true;
#else
inline constexpr bool kBigEndianHost = false;
#endif

} // namespace geospot_tool
