#include "HeaderKeywords.h"

#include <geospot/Limits.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace geospot_client {

namespace {

// The module reads no longer header or palette text.
constexpr std::size_t kLargestText = host_limits::kLargestHeaderText;

// The text the module looks at: nothing after the first NUL.
std::string beforeNul(const std::string& text) { return text.substr(0, text.find('\0')); }

// White space as the module's number conversion passes over it.
bool isScanSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A line of the keyword alone (in any case): the module takes its value
// from the next line, where headerValue reads none.
bool bareKeywordLine(const std::string& text, const std::string& keyword) {
    const std::string key = upperCase(keyword);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end - at == key.size() && upperCase(text.substr(at, key.size())) == key) return true;
        at = end + 1;
    }
    return false;
}

// The keyword (in its case) inside a last line without a line feed, where
// the module also finds it when no line starts with it.
bool inLastLine(const std::string& text, const std::string& keyword) {
    const std::size_t lineFeed = text.rfind('\n');
    return text.find(keyword, lineFeed == std::string::npos ? 0 : lineFeed + 1) != std::string::npos;
}

} // namespace

std::string upperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

bool readCompanionText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // In pieces: a header is a few hundred bytes, and every file of a run
    // would otherwise clear a buffer of the largest text first.
    text.clear();
    char piece[16384];
    while (text.size() <= kLargestText) {
        const std::size_t want = std::min(sizeof piece, kLargestText + 1 - text.size());
        in.read(piece, static_cast<std::streamsize>(want));
        const auto got = static_cast<std::size_t>(in.gcount());
        text.append(piece, got);
        if (got < want) break;
    }
    return true;
}

bool headerValue(const std::string& headerText, const std::string& keyword, std::string& value) {
    const std::string text = beforeNul(headerText);
    const std::string key = upperCase(keyword);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end - at > key.size() && upperCase(text.substr(at, key.size())) == key) {
            std::string v = text.substr(at + key.size() + 1, end - at - key.size() - 1);
            const auto first = v.find_first_not_of(" \t\r");
            const auto last = v.find_last_not_of(" \t\r");
            value = first == std::string::npos ? std::string() : v.substr(first, last - first + 1);
            return true;
        }
        at = end + 1;
    }
    return false;
}

HeaderInteger headerInteger(const std::string& headerText, const std::string& keyword) {
    HeaderInteger found;
    std::string value;
    const std::string text = beforeNul(headerText);
    const bool onItsLine = headerValue(text, keyword, value);
    const bool elsewhere = bareKeywordLine(text, keyword) || (!onItsLine && inLastLine(text, keyword));
    if (!onItsLine && !elsewhere) return found;
    found.reading = HeaderInteger::Reading::other;
    if (elsewhere) return found;
    std::size_t at = 0;
    while (at < value.size() && isScanSpace(value[at])) ++at;
    if (at < value.size() && value[at] == '+') ++at;
    // No digits here: the module reads on past the end of the line, or reads no number.
    if (at == value.size() || value[at] < '0' || value[at] > '9') return found;
    std::int64_t number = 0;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
        number = number * 10 + (value[at] - '0');
        if (number > INT32_MAX) return found;  // the module holds it as 2,147,483,647
    }
    found.reading = HeaderInteger::Reading::number;
    found.value = static_cast<std::int32_t>(number);
    return found;
}

} // namespace geospot_client
