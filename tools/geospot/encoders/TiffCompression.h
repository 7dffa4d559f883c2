// The compressions a TIFF's strips may have.
#pragma once

namespace geospot_tool {

enum class TiffCompression { none, lzw, deflate, zstd };

} // namespace geospot_tool
