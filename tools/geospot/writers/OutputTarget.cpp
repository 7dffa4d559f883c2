#include "OutputTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ImageWriter.h"
#include "PixelFileVetting.h"
#include "WriteError.h"

using geospot_client::kernelFileSystem;
using geospot_client::kindOf;

namespace geospot_tool {

namespace {

// More links than this in one chain are a loop, as the kernel counts them.
constexpr int kMostLinks = 40;

[[noreturn]] void refuse(const std::string& target, const std::string& what) {
    throw WriteError("output " + target + " " + what + "; -o - writes to standard output");
}

[[noreturn]] void fail(const std::string& target, int error) { failOutput(target, std::strerror(error)); }

// "dir/" of "dir/name", "" of "name".
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The kernel's file system that the folder of path lies on, if any; a folder
// that cannot be opened is left to the writing, which then names the cause.
const char* kernelFileSystemOfFolder(const std::string& path) {
    const std::string folder = folderOf(path);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const char* kernel = kernelFileSystem(fd);
    ::close(fd);
    return kernel;
}

// Whether a file made at path would lie among the devices: in /dev or below,
// but for the shared memory of /dev/shm, which holds plain files.
bool amongDevices(const std::string& path) {
    const std::string folder = folderOf(path);
    char* resolved = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (resolved == nullptr) return false;
    const std::string real(resolved);
    std::free(resolved);
    const auto within = [&real](const std::string& root) {
        return real.compare(0, root.size(), root) == 0 && (real.size() == root.size() || real[root.size()] == '/');
    };
    return within("/dev") && !within("/dev/shm");
}

std::string linkText(const std::string& link, const std::string& target) {
    std::string text(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), &text[0], text.size());
        if (n < 0) fail(target, errno);
        if (static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

} // namespace

std::string fileWrittenFor(const std::string& target) {
    std::string path = target;
    for (int links = 0;; ++links) {
        // A link there (/proc/self/fd/1) is a descriptor, not a name of a file
        // we could put another beside; its other files are no files to replace.
        if (const char* kernel = kernelFileSystemOfFolder(path)) {
            refuse(target, (path == target ? std::string("is") : "leads to " + path + ",") + " a file of the kernel's " +
                               kernel + " file system, not a regular file");
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (links == kMostLinks) fail(target, ELOOP);
        const std::string held = linkText(path, target);
        path = held.front() == '/' ? held : folderOf(path) + held;
    }
    refuseNonRegularFile(path, target);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT && amongDevices(path)) {
        refuse(target, (path == target ? std::string("would be") : "leads to " + path + ", which would be") +
                           " a new file among the devices of /dev");
    }
    return path;
}

void refuseNonRegularFile(const std::string& path, const std::string& target) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return;
    if (S_ISDIR(st.st_mode)) fail(target, EISDIR);
    refuse(target, (path == target ? std::string("is ") : "leads to " + path + ", ") + kindOf(st.st_mode) +
                       ", not a regular file");
}

} // namespace geospot_tool
