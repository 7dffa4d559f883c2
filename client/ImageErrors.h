// The failures of one image as the host client reports them; each message
// says what went wrong, without the file name, which the host adds.
#pragma once

#include <stdexcept>
#include <string>

namespace geospot_client {

// A failure of one file; systemError() is the errno value where the file
// system refused (no such file, permission denied, ...), else 0.
struct ImageError : std::runtime_error {
    explicit ImageError(const std::string& what, int systemError = 0)
        : std::runtime_error(what), error(systemError) {}
    int systemError() const noexcept { return error; }

private:
    int error;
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

} // namespace geospot_client
