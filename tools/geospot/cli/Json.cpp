/*
 * Writes text and floats as JSON tokens. jsonString walks the bytes, copying valid UTF-8 sequences
 * whole and escaping quotes, backslashes and control characters, so that arbitrary bytes still
 * give a valid string.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>

#include "ImageInfo.h"
#include "PrintableText.h"

using geospot_client::shortestReal;

namespace geospot_tool {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // JSON text is Unicode: a byte that starts no UTF-8 sequence becomes U+FFFD.
            const std::size_t n = utf8SequenceAt(text, i);
            if (n == 0) {
                out += "\\ufffd";
            } else {
                out.append(text, i, n);
                // The loop's own ++i takes the last step: a three-byte sequence at 4 moves i to 6
                // here, then to 7.
                i += n - 1;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string jsonReal(float value) { return std::isfinite(value) ? shortestReal(value) : "null"; }

} // namespace geospot_tool
