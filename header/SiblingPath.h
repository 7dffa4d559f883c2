// The path of a file beside another one: same drive, directory and base name,
// another extension ("D:\img\scene.bil" with ".hdr" gives "D:\img\scene.hdr").
#pragma once

#include "platform/CString.h"

namespace geospot {

// False, with out unchanged, when the parts or the joined path do not fit the
// platform's path room. Raises CMemoryException when out cannot hold the path.
bool siblingPath(const char* path, const char* extension, CString& out);

} // namespace geospot
