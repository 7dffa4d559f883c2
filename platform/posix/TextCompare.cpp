#include "platform/TextCompare.h"

#include <cstring>

namespace platform {

namespace {

int asciiLower(unsigned char c) noexcept { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

} // namespace

int compareNoCaseN(const char* a, const char* b, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i) {
        const int ca = asciiLower(static_cast<unsigned char>(a[i]));
        const int cb = asciiLower(static_cast<unsigned char>(b[i]));
        if (ca != cb || ca == 0) return ca - cb;
    }
    return 0;
}

int compareMultibyte(const char* a, const char* b) noexcept {
    // Byte order is character order for the UTF-8 and single-byte texts used here.
    return std::strcmp(a, b);
}

} // namespace platform
