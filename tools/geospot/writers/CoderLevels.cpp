/*
 * Looks up and checks compression levels against the kCoderLevels table, so the lookup, the range
 * check and the help text agree.
 */
#include "CoderLevels.h"

#include "WriteError.h"

namespace geospot_tool {

const CoderLevels* coderLevelsOf(OutputFormat format, TiffCompression compression) {
    for (const CoderLevels& c : kCoderLevels) {
        // The compression counts for TIFF only: PNG with lzw still finds the PNG row, while TIFF
        // with lzw finds none.
        if (c.format == format && (format != OutputFormat::tiff || c.compression == compression)) return &c;
    }
    return nullptr;
}

int levelToUse(const CoderLevels& coder, int level) {
    // Tested before the range, since -1 lies below every coder's lowest level.
    if (level == -1) return coder.byDefault;
    if (level < coder.lowest || level > coder.highest) {
        throw WriteError(std::string(coder.title) + " level " + std::to_string(level) + " is not in " +
                         std::to_string(coder.lowest) + " to " + std::to_string(coder.highest));
    }
    return level;
}

std::string levelRangesText() {
    std::string text;
    for (const CoderLevels& c : kCoderLevels) {
        if (!text.empty()) text += ", ";
        text += std::string(c.name) + " " + std::to_string(c.lowest) + "-" + std::to_string(c.highest);
    }
    return text;
}

} // namespace geospot_tool
