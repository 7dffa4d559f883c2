/*
 * Decides whether a header text and a pixel-file length agree, deriving the row layout on the way.
 * Each field goes through lookUp, which locates the value with valueOffset and writes the field
 * only if it converts, so a default set beforehand stands. The band row is settled first, then the
 * total row, then the file length, each computed from the one before. Early exits return with
 * recognised still false, though some fields may already be filled.
 */
#include "HeaderOracle.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace fuzzing {

namespace {

constexpr std::size_t kMaxHeaderBytes = 1048576;
constexpr std::int64_t kFieldMax = 2147483647;

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The offset of the value text after keyword: the first line that starts with
// it, ignoring case; else, on a last line without a line feed, its first
// occurrence there. The text ends at its first NUL.
std::optional<std::size_t> valueOffset(const std::string& text, std::size_t fileLength, std::string_view keyword) {
    const std::string_view visible(text.c_str());
    std::size_t found = std::string_view::npos;
    for (std::size_t line = 0;;) {
        if (sameIgnoringCase(visible.substr(line, keyword.size()), keyword)) {
            found = line;
            break;
        }
        const std::size_t lineFeed = visible.find('\n', line);
        if (lineFeed == std::string_view::npos) {
            // Unlike the line-start test above, this search is case-sensitive and may match in the
            // middle of the line.
            found = visible.find(keyword, line);
            if (found == std::string_view::npos) return std::nullopt;
            break;
        }
        if (lineFeed + 1 == fileLength) return std::nullopt;
        line = lineFeed + 1;
    }
    std::size_t value = found + keyword.size();
    // Steps over one character of any kind after the keyword, then over spaces only: in "NCOLS
    // 12" the offset goes from 5 to 6, then to 7.
    if (value < visible.size()) ++value;
    while (value < visible.size() && visible[value] == ' ') ++value;
    return value;
}

struct Lookup {
    bool found = false;
    bool converted = false;
};

// Converts as "%ld" does; values beyond 32 bits saturate.
Lookup lookUp(const std::string& text, std::size_t fileLength, const char* keyword, std::int64_t& field) {
    const auto at = valueOffset(text, fileLength, keyword);
    if (!at) return {};
    long value = 0;
    // A keyword without a number still counts as found, so "NCOLS abc" leaves ncols at 0 and does
    // not end the recognition.
    if (std::sscanf(text.c_str() + *at, "%ld", &value) != 1) return {true, false};
    field = std::clamp<long>(value, -kFieldMax - 1, kFieldMax);
    return {true, true};
}

bool fits(std::int64_t value) { return value >= 0 && value <= kFieldMax; }

} // namespace

HeaderLayout expectedLayout(const char* header, std::size_t size, std::uint64_t pixelLength) {
    HeaderLayout out;
    if (size == 0 || size > kMaxHeaderBytes) return out;
    // The copy supplies the closing NUL that the c_str() and sscanf calls rely on.
    const std::string text(header, size);
    HeaderLayout& l = out;
    if (!lookUp(text, size, "NCOLS", l.ncols).found) return out;
    if (!lookUp(text, size, "NROWS", l.nrows).found) return out;
    l.nbits = 8;
    lookUp(text, size, "NBITS", l.nbits);
    lookUp(text, size, "SKIPBYTES", l.skipBytes);
    l.nbands = 1;
    lookUp(text, size, "NBANDS", l.nbands);
    lookUp(text, size, "RECORDSKIPBYTES", l.recordSkipBytes);
    if (l.ncols < 0 || l.nrows < 0 || l.nbits < 0 || l.nbands < 0 || l.skipBytes < 0 || l.recordSkipBytes < 0) {
        return out;
    }

    // Both factors lie between 0 and kFieldMax here, so the product stays below 2^62 and cannot
    // overflow; the fits checks keep the later products in range the same way.
    const std::int64_t rowBits = l.nbits * l.ncols;
    l.bandRowBytes = rowBits / 8 + l.recordSkipBytes;
    // The default must be stored before this lookup, and the total row computed after it, so that
    // a given BANDROWBYTES carries into the total.
    l.bandRowGiven = lookUp(text, size, "BANDROWBYTES", l.bandRowBytes).converted;
    if (!fits(l.bandRowBytes)) return out;
    l.totalRowBytes = l.nbands * l.bandRowBytes;
    const bool totalRowGiven = lookUp(text, size, "TOTALROWBYTES", l.totalRowBytes).converted;
    if (!fits(l.totalRowBytes)) return out;

    if (pixelLength == static_cast<std::uint64_t>(l.skipBytes + l.nrows * l.totalRowBytes)) {
        l.recognised = true;
        return out;
    }
    // Odd-width sub-byte rows stored with their last byte whole.
    if (l.bandRowGiven || totalRowGiven || rowBits % 8 == 0) return out;
    // With 5 columns of 4 bits, 10 rows, one band and no skips, rowBits is 20: the rounded-down
    // row of 2 bytes demands 20 bytes, this one of 3 demands 30.
    const std::int64_t wholeBandRow = rowBits / 8 + 1 + l.recordSkipBytes;
    const std::int64_t wholeTotalRow = l.nbands * wholeBandRow;
    if (!fits(wholeBandRow) || !fits(wholeTotalRow)) return out;
    if (pixelLength != static_cast<std::uint64_t>(l.skipBytes + l.nrows * wholeTotalRow)) return out;
    l.bandRowBytes = wholeBandRow;
    l.totalRowBytes = wholeTotalRow;
    l.recognised = true;
    return out;
}

} // namespace fuzzing
