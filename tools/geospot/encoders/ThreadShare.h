// How the threads of -j N are shared: by the files converted at once and by
// the strips or blocks of each.
#pragma once

#include <cstddef>

namespace geospot_tool {

// The threads each image may use when `threads` are shared by `files`:
// runJobs converts min(threads, files) at once, and each of those gets an
// equal share, at least one.
unsigned threadsPerImage(unsigned threads, std::size_t files);

} // namespace geospot_tool
