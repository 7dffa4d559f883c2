// The failure of an output: the encoders', the writers' and the output file's.
#pragma once

#include <stdexcept>

namespace geospot_tool {

// An output that could not be written; the message names the file and the cause.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace geospot_tool
