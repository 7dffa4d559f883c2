/*
 * Cuts a path at its last slash and last dot without copying, and joins such parts again in a
 * caller's buffer. The parts point into the text given to splitPath, which must outlive them.
 */
#include "platform/PathParts.h"

#include <cstring>

namespace platform {

namespace {

const char* lastOf(const char* begin, const char* end, char c) noexcept {
    // Here end is one past the last character; looking at p[-1] keeps p from ever going below
    // begin.
    for (const char* p = end; p != begin; --p) {
        if (p[-1] == c) return p - 1;
    }
    return nullptr;
}

} // namespace

bool splitPath(const char* path, SplitPath& parts) noexcept {
    parts = SplitPath{};
    const std::size_t length = std::strlen(path);
    const char* end = path + length;
    const char* lastSlash = lastOf(path, path + length, '/');
    const char* nameStart = lastSlash != nullptr ? lastSlash + 1 : path;
    // Searched from nameStart on, so a directory's dot does not count: "/a.b/c" has an empty
    // extension, while "/a/b.c.d" splits into "b.c" and ".d".
    const char* dot = lastOf(nameStart, end, '.');
    const char* nameEnd = dot != nullptr ? dot : end;

    parts.drive = {path, 0};
    parts.directory = {path, static_cast<std::size_t>(nameStart - path)};
    parts.baseName = {nameStart, static_cast<std::size_t>(nameEnd - nameStart)};
    parts.extension = {nameEnd, static_cast<std::size_t>(end - nameEnd)};
    return parts.directory.length <= kDirectoryRoom && parts.baseName.length <= kBaseNameRoom &&
           parts.extension.length <= kExtensionRoom;
}

bool makePath(char* out, std::size_t outRoom, const PathPart& drive, const PathPart& directory,
              const PathPart& baseName, const char* extension) noexcept {
    const std::size_t extLength = std::strlen(extension);
    const bool needDot = extLength != 0 && extension[0] != '.';
    // The NUL is left out, as it is from outRoom: "/a/", "b" and "hdr" with the added dot make 8
    // characters, which fill 9 bytes.
    const std::size_t total = drive.length + directory.length + baseName.length + (needDot ? 1 : 0) + extLength;
    if (total > outRoom) {
        out[0] = '\0';
        return false;
    }
    char* p = out;
    std::memcpy(p, drive.text, drive.length);
    p += drive.length;
    std::memcpy(p, directory.text, directory.length);
    p += directory.length;
    std::memcpy(p, baseName.text, baseName.length);
    p += baseName.length;
    if (needDot) *p++ = '.';
    std::memcpy(p, extension, extLength);
    p += extLength;
    *p = '\0';
    return true;
}

} // namespace platform
