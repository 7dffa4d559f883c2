// Splitting a path into drive, directory, base name and extension and joining
// them again, in the platform's path syntax, with the platform's room for each.
#pragma once

#include <cstddef>

#if !defined(_WIN32)
#include <limits.h>
#endif

namespace platform {

// The room for a joined path, in characters: MAX_PATH's 260 on Windows,
// PATH_MAX less its NUL elsewhere. Hosts are told the same number as
// host_limits::kLongestPath (header/SiblingPath.cpp checks that they agree).
#if defined(_WIN32)
inline constexpr std::size_t kPathRoom = 260;
inline constexpr std::size_t kDriveRoom = 2;        // "C:"
inline constexpr std::size_t kDirectoryRoom = 255;
inline constexpr std::size_t kBaseNameRoom = 255;
inline constexpr std::size_t kExtensionRoom = 255;
#else
inline constexpr std::size_t kPathRoom = PATH_MAX - 1;
inline constexpr std::size_t kDriveRoom = 0;        // POSIX paths have no drive
inline constexpr std::size_t kDirectoryRoom = kPathRoom;
inline constexpr std::size_t kBaseNameRoom = kPathRoom;
inline constexpr std::size_t kExtensionRoom = kPathRoom;
#endif

// Views into the split path (not NUL-terminated).
struct PathPart {
    const char* text = nullptr;
    std::size_t length = 0;
};

struct SplitPath {
    PathPart drive;
    PathPart directory;  // up to and including the last separator
    PathPart baseName;
    PathPart extension;  // from the last dot of the last component on
};

// False when a part exceeds its room.
bool splitPath(const char* path, SplitPath& parts) noexcept;

// Joins drive, directory, base name and extension (with its dot) into out,
// which has room for outRoom characters and a NUL. False, with nothing
// written beyond out's room, when the result does not fit; then out is "".
bool makePath(char* out, std::size_t outRoom, const PathPart& drive, const PathPart& directory,
              const PathPart& baseName, const char* extension) noexcept;

} // namespace platform
