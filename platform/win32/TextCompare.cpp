/*
 * Hands both comparisons to msvcrt.dll, so case folding follows its locale and multibyte
 * characters its code page.
 */
#include "platform/TextCompare.h"

#include "platform/win32/CRuntime.h"

namespace platform {

int compareNoCaseN(const char* a, const char* b, std::size_t count) noexcept { return ::_strnicmp(a, b, count); }

int compareMultibyte(const char* a, const char* b) noexcept {
    return ::_mbscmp(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b));
}

} // namespace platform
