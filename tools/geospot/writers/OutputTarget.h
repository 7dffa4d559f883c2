// Where an output named on the command line is written: at the file its
// chain of symbolic links ends in, so that the links stay links; and which
// names are no place for a file of ours (the kernel's /proc, devices).
#pragma once

#include <string>

namespace geospot_tool {

// The file that writing `target` replaces or makes: target itself, or the
// end of its chain of symbolic links (a file that may not exist yet, as a
// shell's > makes it). Throws WriteError, naming target, for a chain that
// passes through the kernel's file systems (a link to /proc/self/fd/1, and
// so /dev/stdout), a target that exists and is no regular file, a new file
// among the devices of /dev, and a chain that does not end.
std::string fileWrittenFor(const std::string& target);

// Throws WriteError when the file at `path` (found by fileWrittenFor for
// `target`) exists and is no regular file: renaming over it would replace
// a device, FIFO or socket by a plain file.
void refuseNonRegularFile(const std::string& path, const std::string& target);

} // namespace geospot_tool
