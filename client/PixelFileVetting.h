// Opening a pixel file only when the module may be given it: a regular file
// outside the kernel's file systems, shorter than 4 GiB.
#pragma once

#include <cstdint>
#include <string>

namespace geospot_client {

// What a file of this mode (st_mode) is that is not a regular file: "a FIFO", "a folder", ...
const char* kindOf(unsigned mode);

// The kernel's file system ("proc", "sysfs", ...) that the open file or
// folder fd lies on, whose files are the kernel's views rather than stored
// bytes; nullptr for any other.
const char* kernelFileSystem(int fd);

// Opens the pixel file at path for reading, without blocking on a FIFO, and
// returns its descriptor and length; throws NotAnImageError for a file that
// is no regular file or the kernel's, and ImageError for one that cannot be
// opened or is 4 GiB or longer.
int openPixelFile(const std::string& path, std::uint64_t& length);

} // namespace geospot_client
