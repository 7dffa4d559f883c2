/*
 * Builds the lines about one file, passing its name and the message through printable and ending
 * each with a line feed, so that callers can append several to one text.
 */
#include "FileMessages.h"

#include "PrintableText.h"

using geospot_client::ImageNotes;

namespace geospot_tool {

std::string fileError(const std::string& file, const std::string& message) {
    return "geospot: " + printable(file) + ": " + printable(message) + "\n";
}

std::string warningLine(const std::string& file, const std::string& warning) {
    return "geospot: " + printable(file) + ": warning: " + printable(warning) + "\n";
}

std::string warningLines(const std::string& file, const ImageNotes& notes) {
    std::string out;
    for (const std::string& w : notes.warnings) out += warningLine(file, w);
    return out;
}

} // namespace geospot_tool
