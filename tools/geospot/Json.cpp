/*
 * Turns a string or a float into a complete JSON value, with a string's quotes included.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>

#include "ImageInfo.h"

namespace geospot_tool {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20;
        // unsigned, UTF-8 bytes are copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

// JSON has no NaN or infinity.
std::string jsonReal(float value) { return std::isfinite(value) ? shortestReal(value) : "null"; }

} // namespace geospot_tool
