/*
 * Derives the names of the header and palette files from the pixel file's name, and picks the
 * palette by opening the candidates, .clr before .pal.
 */
#include "CompanionFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace geospot_client {

namespace {

std::string withExtension(const std::string& path, const char* extension) {
    std::filesystem::path p(path);
    // Replaces the last extension alone: a.b.bil gives a.b.hdr, and a name without an extension
    // gains one.
    p.replace_extension(extension);
    return p.string();
}

bool opensAsRegularFile(const std::string& path) {
    // O_NONBLOCK keeps this from hanging on a FIFO without a writer. The type is then asked of the
    // open descriptor, not of the name again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

} // namespace

CompanionFiles companionsOf(const std::string& pixelPath) {
    return CompanionFiles{withExtension(pixelPath, ".hdr"), withExtension(pixelPath, ".clr"),
                          withExtension(pixelPath, ".pal")};
}

bool isCompanionExtension(std::string ext) {
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".hdr" || ext == ".clr" || ext == ".pal";
}

std::string paletteFileRead(const CompanionFiles& companions) {
    if (opensAsRegularFile(companions.clr)) return companions.clr;
    if (opensAsRegularFile(companions.pal)) return companions.pal;
    return {};
}

} // namespace geospot_client
