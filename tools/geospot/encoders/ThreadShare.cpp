/*
 * Splits a thread count among the images converted at once, rounding down: 8 threads and 3 files
 * give 2 each.
 */
#include "ThreadShare.h"

#include <algorithm>

namespace geospot_tool {

unsigned threadsPerImage(unsigned threads, std::size_t files) {
    // At least 1, so that no files or no threads cannot make the division below one by zero.
    const std::size_t atOnce = std::max<std::size_t>(1, std::min<std::size_t>(threads, files));
    return std::max(1u, static_cast<unsigned>(threads / atOnce));
}

} // namespace geospot_tool
