// Just enough JSON for one object per line.
#pragma once

#include <string>

namespace geospot_tool {

std::string jsonString(const std::string& text);  // quoted and escaped
std::string jsonReal(float value);                // null where JSON has no number

} // namespace geospot_tool
