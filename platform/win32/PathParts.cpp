#include "platform/PathParts.h"

#include "platform/win32/CRuntime.h"

namespace platform {

namespace {

// A path longer than all rooms together has a part that cannot fit.
constexpr std::size_t kLongestSplittable = kDriveRoom + kDirectoryRoom + kBaseNameRoom + kExtensionRoom;
// Whatever _makepath adds (a colon, a separator, a dot) to parts within their rooms.
constexpr std::size_t kJoinBuffer = kLongestSplittable + 3 + 1;

bool copyPart(char* to, std::size_t room, const PathPart& part) noexcept {
    if (part.length > room) return false;
    if (part.length != 0) ::memcpy(to, part.text, part.length);
    to[part.length] = '\0';
    return true;
}

} // namespace

bool splitPath(const char* path, SplitPath& parts) noexcept {
    parts = SplitPath{};
    const std::size_t length = ::strlen(path);
    if (length > kLongestSplittable) return false;

    // Every buffer can hold the whole path, so the runtime cannot write past
    // one of them however the path divides.
    char drive[kLongestSplittable + 1];
    char directory[kLongestSplittable + 1];
    char baseName[kLongestSplittable + 1];
    char extension[kLongestSplittable + 1];
    ::_splitpath(path, drive, directory, baseName, extension);

    const std::size_t driveLength = ::strlen(drive);
    const std::size_t directoryLength = ::strlen(directory);
    const std::size_t baseNameLength = ::strlen(baseName);
    const std::size_t extensionLength = ::strlen(extension);
    // The parts must add up to the path itself; a part that the runtime cut
    // to its own buffer size shows up here instead of passing as a shorter name.
    if (driveLength + directoryLength + baseNameLength + extensionLength != length) return false;
    const char* p = path;
    if (::memcmp(p, drive, driveLength) != 0) return false;
    parts.drive = {p, driveLength};
    p += driveLength;
    if (::memcmp(p, directory, directoryLength) != 0) return false;
    parts.directory = {p, directoryLength};
    p += directoryLength;
    if (::memcmp(p, baseName, baseNameLength) != 0) return false;
    parts.baseName = {p, baseNameLength};
    p += baseNameLength;
    if (::memcmp(p, extension, extensionLength) != 0) return false;
    parts.extension = {p, extensionLength};

    return driveLength <= kDriveRoom && directoryLength <= kDirectoryRoom && baseNameLength <= kBaseNameRoom &&
           extensionLength <= kExtensionRoom;
}

bool makePath(char* out, std::size_t outRoom, const PathPart& drive, const PathPart& directory,
              const PathPart& baseName, const char* extension) noexcept {
    out[0] = '\0';
    char driveText[kDriveRoom + 1];
    char directoryText[kDirectoryRoom + 1];
    char baseNameText[kBaseNameRoom + 1];
    if (!copyPart(driveText, kDriveRoom, drive) || !copyPart(directoryText, kDirectoryRoom, directory) ||
        !copyPart(baseNameText, kBaseNameRoom, baseName) || ::strlen(extension) > kExtensionRoom)
        return false;

    // _makepath knows no room of its target: join into a buffer that holds
    // any result of parts within their rooms, then refuse what out cannot hold.
    char joined[kJoinBuffer];
    ::_makepath(joined, driveText, directoryText, baseNameText, extension);
    const std::size_t length = ::strlen(joined);
    if (length > outRoom) return false;
    ::memcpy(out, joined, length + 1);
    return true;
}

} // namespace platform
