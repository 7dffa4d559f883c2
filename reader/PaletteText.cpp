#include "reader/PaletteText.h"

#include <cstdint>
#include <cstring>

#include "header/ValueScan.h"

namespace geospot {

void fillGreyRamp(PaletteEntry* palette) noexcept {
    for (int i = 0; i < kPaletteSize; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        palette[i] = PaletteEntry{v, v, v, 255};
    }
}

namespace {

// Scans up to four numbers as "%d %d %d %d" does, stopping at the first text
// that is not one; numbers not reached keep their values.
void scanFourNumbers(const char* p, std::int32_t (&numbers)[4]) noexcept {
    for (std::int32_t& number : numbers) {
        if (!scanInt32(p, &number, &p)) return;
    }
}

} // namespace

bool parsePaletteText(const char* text, int textLength, PaletteEntry* palette) noexcept {
    const std::size_t limit = textLength > 0 ? static_cast<std::size_t>(textLength) : 0;
    const char* nul = static_cast<const char*>(std::memchr(text, '\0', limit));
    const char* end = nul != nullptr ? nul : text + limit;
    const auto nextLine = [end](const char* p) -> const char* {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        return lf != nullptr ? lf + 1 : nullptr;
    };

    const char* line = text;
    while (line < end && *line == '!') {
        line = nextLine(line);
        if (line == nullptr) return false;
    }

    std::int32_t numbers[4] = {0, 0, 0, 0};
    int entries = 0;
    // Where the last scan began, past the white space before it. A line that
    // starts inside that white space (a blank line before numbers, say) scans
    // the same numbers again, so its scan is skipped: no pass over the text
    // ahead for every blank line.
    const char* scanStart = text;
    while (entries < kPaletteSize && line != nullptr && line < end) {
        if (line >= scanStart) {
            scanStart = line;
            while (isScanSpace(*scanStart)) ++scanStart;
            scanFourNumbers(scanStart, numbers);
        }
        palette[entries] = PaletteEntry{static_cast<std::uint8_t>(numbers[1]), static_cast<std::uint8_t>(numbers[2]),
                                        static_cast<std::uint8_t>(numbers[3]), 255};
        ++entries;
        line = nextLine(line);
    }
    return entries == kPaletteSize;
}

} // namespace geospot
