// Names as they may be shown on a terminal: a file name is any bytes but
// "/" and NUL, and printed raw its control characters would reach the
// terminal as commands.
#pragma once

#include <cstddef>
#include <string>

namespace geospot_tool {

// The text with control characters (C0, DEL, C1), bytes that are not UTF-8
// and backslashes written as \xHH (\\ for a backslash); valid UTF-8 text
// without them comes back unchanged.
std::string printable(const std::string& text);

// The length of the longest valid UTF-8 sequence at text[at], 0 when none starts there.
std::size_t utf8SequenceAt(const std::string& text, std::size_t at);

} // namespace geospot_tool
