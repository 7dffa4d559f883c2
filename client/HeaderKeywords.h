// Header and palette texts as a host of ours looks at them: read as far as
// the module reads them, and keyword values found on the lines where the
// module finds them.
#pragma once

#include <cstdint>
#include <string>

namespace geospot_client {

// Letters a to z as A to Z, the rest as they are.
std::string upperCase(std::string text);

// At most host_limits::kLargestHeaderText + 1 bytes of a file; false when it cannot be read.
bool readCompanionText(const std::string& path, std::string& text);

// The value of a header keyword as the module finds it: on the first line
// that starts with the keyword (in any case), after one separator character,
// up to the end of the line, without surrounding blanks; false when no line has it.
bool headerValue(const std::string& headerText, const std::string& keyword, std::string& value);

// A whole-number keyword as the module reads it, where the header's lines
// tell it for sure.
struct HeaderInteger {
    // absent: the module finds no such keyword. number: it reads value, from
    // 0 to 2,147,483,647. other: a value that is not such a number, or one
    // these lines cannot tell for sure (a line with the keyword alone, whose
    // value the module takes from the next line; the keyword inside a last
    // line without a line feed, where the module also finds it).
    enum class Reading { absent, number, other };
    Reading reading = Reading::absent;
    std::int32_t value = 0;
};

HeaderInteger headerInteger(const std::string& headerText, const std::string& keyword);

} // namespace geospot_client
