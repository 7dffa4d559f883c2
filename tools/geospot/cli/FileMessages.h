// The lines geospot writes to standard error about one file.
#pragma once

#include <string>

#include "ImageNotes.h"

namespace geospot_tool {

// "geospot: FILE: message\n", the form of every error about one file.
std::string fileError(const std::string& file, const std::string& message);

// "geospot: FILE: warning: WARNING\n".
std::string warningLine(const std::string& file, const std::string& warning);
// The same for each warning of the notes.
std::string warningLines(const std::string& file, const geospot_client::ImageNotes& notes);

} // namespace geospot_tool
