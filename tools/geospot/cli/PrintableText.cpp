/*
 * utf8SequenceAt decodes and checks one sequence, and printable steps through a text by the
 * lengths it returns, copying what is harmless to show and escaping the rest byte by byte.
 */
#include "PrintableText.h"

#include <cstdint>
#include <cstdio>

namespace geospot_tool {

// The position must lie inside the text: at its end the string's terminating NUL would count as a
// sequence of length 1.
std::size_t utf8SequenceAt(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[at + k]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t code = 0, least = 0;
    if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1Fu, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0Fu, least = 0x800;
    else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07u, least = 0x10000;
    else return 0;
    // Tested before the following bytes are read; a sequence cut short by the end of the text is
    // invalid.
    if (at + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(k) & 0x3Fu);
    }
    // The bytes C0 AF decode to 0x2F, which is below the 0x80 that two bytes must reach, so they
    // are refused.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;  // overlong, beyond, surrogate
    return length;
}

std::string printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        out += buf;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = utf8SequenceAt(text, i);
        // Doubled so that a backslash in the name cannot be mistaken for the start of an escape
        // written here.
        if (c == '\\') {
            out += "\\\\";
        } else if (n == 1 && (c < 0x20 || c == 0x7F)) {
            escape(c);
        } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            escape(c);  // U+0080 to U+009F: the C1 controls
            escape(static_cast<unsigned char>(text[i + 1]));
        } else if (n == 0) {
            escape(c);
            // Only the bad byte is passed over, so E2 41 becomes \xe2 followed by A.
            ++i;
            continue;
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out;
}

} // namespace geospot_tool
