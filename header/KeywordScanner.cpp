/*
 * Finds a keyword's value in header text and converts it by the type of the caller's variable. The
 * three overloads share one search, findKeywordValue, which walks the text line by line and hands
 * back a pointer into it, so nothing is copied until a word is stored. The text must be readable
 * up to a NUL, because the comparison, strstr and the scanners take no length.
 */
#include "header/KeywordScanner.h"

#include <cstring>

#include "header/ValueScan.h"
#include "platform/TextCompare.h"

namespace geospot {

const char* findKeywordValue(const char* keyword, const char* text, int textLength) noexcept {
    const std::size_t n = std::strlen(keyword);
    // Nothing after the first NUL is examined; textLength only tells whether a
    // line feed is the text's last byte.
    const std::size_t limit = textLength > 0 ? static_cast<std::size_t>(textLength) : 0;
    const char* nul = static_cast<const char*>(std::memchr(text, '\0', limit));
    const char* end = nul != nullptr ? nul : text + limit;

    const char* found = nullptr;
    const char* lineStart = text;
    for (;;) {
        if (platform::compareNoCaseN(lineStart, keyword, n) == 0) {
            found = lineStart;
            break;
        }
        const auto* lineFeed =
            static_cast<const char*>(std::memchr(lineStart, '\n', static_cast<std::size_t>(end - lineStart)));
        if (lineFeed == nullptr) {
            // Last line: the keyword may stand anywhere in it, case-sensitively.
            found = std::strstr(lineStart, keyword);
            if (found == nullptr) return nullptr;
            break;
        }
        // A final line feed leaves no last line to search: in "NCOLS 4\n", length 8, the feed at
        // offset 7 ends the search.
        if (lineFeed - text + 1 == textLength) return nullptr;
        lineStart = lineFeed + 1;
    }

    const char* value = found + n;
    // A keyword that ends the text yields an empty value, reported as notConverted, not absent.
    if (*value != '\0') ++value;  // the one separator character
    while (*value == ' ') ++value;
    return value;
}

namespace {

Lookup converted(bool done) noexcept { return done ? Lookup::converted : Lookup::notConverted; }

} // namespace

Lookup lookUpKeyword(const char* keyword, const char* text, int textLength, std::int32_t* value) noexcept {
    const char* valueText = findKeywordValue(keyword, text, textLength);
    if (valueText == nullptr) return Lookup::absent;
    return converted(scanInt32(valueText, value));
}

Lookup lookUpKeyword(const char* keyword, const char* text, int textLength, double* value) noexcept {
    const char* valueText = findKeywordValue(keyword, text, textLength);
    if (valueText == nullptr) return Lookup::absent;
    return converted(scanReal(valueText, value));
}

Lookup lookUpKeyword(const char* keyword, const char* text, int textLength, CString* value) {
    const char* valueText = findKeywordValue(keyword, text, textLength);
    if (valueText == nullptr) return Lookup::absent;
    const char* wordStart = nullptr;
    const char* wordEnd = nullptr;
    if (!scanWord(valueText, &wordStart, &wordEnd)) return Lookup::notConverted;
    CString word(wordStart, static_cast<std::size_t>(wordEnd - wordStart));
    // Swapping only after the word is built keeps the caller's value intact if storing it raises.
    value->swap(word);
    return Lookup::converted;
}

} // namespace geospot
