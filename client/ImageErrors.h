// The failures of one image as the host client reports them; each message
// says what went wrong, without the file name, which the host adds.
#pragma once

#include <stdexcept>

namespace geospot_tool {

// A failure of one file.
struct ImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file is there but the module does not take it for a GeoSPOT image.
struct NotAnImageError : ImageError {
    using ImageError::ImageError;
};

// The image would deliver far more than its pixel file holds (see
// BoundedWork.h); a host may let its user read it anyway.
struct UnboundedWorkError : ImageError {
    using ImageError::ImageError;
};

} // namespace geospot_tool
