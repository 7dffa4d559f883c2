#include "header/SiblingPath.h"

#include "host/Limits.h"
#include "platform/PathParts.h"

namespace geospot {

// The longest path hosts are told of is the room the platform gives a path.
static_assert(host_limits::kLongestPath == platform::kPathRoom);

bool siblingPath(const char* path, const char* extension, CString& out) {
    if (path == nullptr) return false;
    platform::SplitPath parts;
    if (!platform::splitPath(path, parts)) return false;
    CString joined;
    char* buffer = joined.GetBuffer(platform::kPathRoom);
    if (!platform::makePath(buffer, platform::kPathRoom, parts.drive, parts.directory, parts.baseName, extension))
        return false;
    joined.ReleaseBuffer();
    out.swap(joined);
    return true;
}

} // namespace geospot
