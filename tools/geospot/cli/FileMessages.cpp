#include "FileMessages.h"

#include "PrintableText.h"

namespace geospot_tool {

std::string fileError(const std::string& file, const std::string& message) {
    return "geospot: " + printable(file) + ": " + printable(message) + "\n";
}

std::string warningLines(const std::string& file, const ImageNotes& notes) {
    std::string out;
    for (const std::string& w : notes.warnings) out += "geospot: " + printable(file) + ": warning: " + printable(w) + "\n";
    return out;
}

} // namespace geospot_tool
