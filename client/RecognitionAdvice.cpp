#include "RecognitionAdvice.h"

#include <geospot/Limits.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "CompanionFiles.h"
#include "PixelFileVetting.h"

namespace geospot_client {

namespace {

namespace fs = std::filesystem;

bool isCompanion(const fs::path& p) { return isCompanionExtension(p.extension().string()); }

// What keeps the header at `header` from describing its pixel file, as far
// as the file itself tells: the module reads only regular files of up to
// kLargestHeaderText bytes, and none that is empty.
std::string headerTrouble(const std::string& header) {
    struct stat st {};
    const std::string its = "its header " + header;
    if (::stat(header.c_str(), &st) != 0) {
        if (errno == ENOENT) return "there is no header " + header + " beside it";
        return its + " cannot be read: " + std::strerror(errno);
    }
    if (!S_ISREG(st.st_mode)) return its + " is " + kindOf(st.st_mode) + ", not a text file";
    // Opened as the module opens it: one shut to this user is not read at all.
    const int text = ::open(header.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (text < 0) return its + " cannot be read: " + std::strerror(errno);
    ::close(text);
    if (st.st_size == 0) return its + " is empty";
    if (static_cast<std::uint64_t>(st.st_size) > host_limits::kLargestHeaderText) {
        return its + " is longer than the " + std::to_string(host_limits::kLargestHeaderText) + " bytes a header may have";
    }
    return its + " does not describe a pixel file of its size";
}

// The advice for a user who names a header or palette file instead of the pixel file; empty otherwise.
std::string pixelFileHint(const std::string& path) {
    const fs::path named(path);
    if (!isCompanion(named)) return {};
    std::error_code ec;
    const fs::path dir = named.has_parent_path() ? named.parent_path() : fs::path(".");
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& sibling = it->path();
        if (sibling.stem() == named.stem() && !isCompanion(sibling) &&
            it->is_regular_file(ec)) {
            fs::path pixel = named;
            pixel.replace_filename(sibling.filename());
            return "name the pixel file " + pixel.string() + ", not its " + named.extension().string() + " file";
        }
    }
    fs::path pixel = named;
    pixel.replace_extension(".bil");
    return "name the pixel file beside it (for example " + pixel.string() + "), not its " +
           named.extension().string() + " file";
}

} // namespace


std::string notAnImageWhy(const std::string& path) {
    std::string why = "not a GeoSPOT image";
    const std::string hint = pixelFileHint(path);
    if (!hint.empty()) return why + ": " + hint;
    return why + " (" + headerTrouble(companionsOf(path).header) + ")";
}

} // namespace geospot_client
