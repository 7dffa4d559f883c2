/*
 * Creates one uniquely named temporary folder on the first call of instance(), writes and unlinks
 * files inside it, and deletes it with its contents when the static object is destroyed at normal
 * exit.
 */
#include "FuzzWorkspace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzzing {

FuzzWorkspace& FuzzWorkspace::instance() {
    static FuzzWorkspace workspace;
    return workspace;
}

FuzzWorkspace::FuzzWorkspace() {
    // mkdtemp fills in the X's in place, so pattern must be writable and afterwards holds the real
    // path.
    std::string pattern = (std::filesystem::temp_directory_path() / "geospot-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    root = pattern;
}

FuzzWorkspace::~FuzzWorkspace() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void FuzzWorkspace::write(const char* name, const std::uint8_t* bytes, std::size_t size) const {
    const std::string full = file(name);
    const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(full.c_str());
        std::abort();
    }
    std::size_t done = 0;
    // One call may take only part of the bytes, so the loop resumes at done; size 0 skips it and
    // leaves an empty file.
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n <= 0) {
            std::perror(full.c_str());
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void FuzzWorkspace::remove(const char* name) const { ::unlink(file(name).c_str()); }

} // namespace fuzzing
