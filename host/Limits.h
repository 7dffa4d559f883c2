// The module's limits, each with its reason. A host that wants to refuse
// early what the module would refuse, or size its buffers, finds them here.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#if !defined(_WIN32)
#include <limits.h>
#endif

namespace host_limits {

// The largest header or palette file read, in bytes. A header is a few dozen
// short lines and a palette 256; the cap bounds the one copy that recognition
// and open each make of the file. A larger file is not read: its header is
// not recognised, its palette gives way to the grey ramp.
inline constexpr std::uint32_t kLargestHeaderText = 1048576;

// The longest band row, row or band buffer the module reads into or delivers,
// in bytes: HostFile::read takes its count as an int, so no longer read can
// be asked for. An image whose rows would be longer opens as not readable. A
// host need hold no longer row than this.
inline constexpr std::uint64_t kLargestRowBytes = INT_MAX;

// The longest path of a pixel file, header or palette the module works with,
// in characters: the room the platform gives a path (MAX_PATH's 260 on
// Windows, PATH_MAX less its NUL elsewhere). A pixel file whose header or
// palette path would be longer is not recognised, or has no palette.
#if defined(_WIN32)
inline constexpr std::size_t kLongestPath = 260;
#else
inline constexpr std::size_t kLongestPath = PATH_MAX - 1;
#endif

} // namespace host_limits
