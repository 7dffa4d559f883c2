// The lines geospot writes to standard error about one file.
#pragma once

#include <string>

#include "ImageNotes.h"

namespace geospot_tool {

// "geospot: FILE: message\n", the form of every error about one file.
std::string fileError(const std::string& file, const std::string& message);

// "geospot: FILE: warning: ...\n" for each warning.
std::string warningLines(const std::string& file, const ImageNotes& notes);

} // namespace geospot_tool
