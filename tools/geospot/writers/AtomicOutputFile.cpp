#include "AtomicOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "OutputTarget.h"

namespace geospot_tool {

namespace {

// The permissions a plainly created file gets; mkstemp's are owner-only.
mode_t creationMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

// A file replaced keeps its permissions, as one written over by a shell's >
// does (a private file stays private); a new one gets those of a plain file.
mode_t modeFor(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 0777;
    return creationMode();
}

constexpr std::size_t kTempAffix = 8;  // "." before, ".XXXXXX" after

// As much of the output's name as leaves the temporary name within the
// folder's name limit, cut between characters.
std::string fittedName(const std::string& name, const std::string& dir) {
    const long limit = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    const std::size_t room = (limit > 0 ? static_cast<std::size_t>(limit) : 255) - kTempAffix;
    if (name.size() <= room) return name;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 sequence
    return name.substr(0, cut);
}

} // namespace

AtomicOutputFile::AtomicOutputFile(std::string target, bool syncToDisk)
    : targetPath(std::move(target)), durable(syncToDisk) {
    if (isStandardOutput(targetPath)) {
        standardOutput = true;
        targetPath = "(standard output)";
        file = stdout;
        fd = STDOUT_FILENO;
        return;
    }
    writtenPath = fileWrittenFor(targetPath);
    const auto slash = writtenPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : writtenPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? writtenPath : writtenPath.substr(slash + 1);
    std::string pattern = dir + "." + fittedName(name, dir) + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    fd = ::mkstemp(buf.data());
    if (fd < 0) fail("could not be written", errno);
    tempPath = buf.data();
    cleanup = std::make_unique<TerminateCleanup>(tempPath);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    file = ::fdopen(fd, "w+b");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        fd = -1;
        ::unlink(tempPath.c_str());
        fail("could not be written", error);
    }
}

AtomicOutputFile::~AtomicOutputFile() {
    if (standardOutput) return;
    if (file != nullptr) std::fclose(file);
    if (!committed && !tempPath.empty()) ::unlink(tempPath.c_str());
}

void AtomicOutputFile::commit() {
    if (std::fflush(file) != 0 || std::ferror(file)) fail("could not be written", errno);
    if (standardOutput) {
        committed = true;
        return;
    }
    if (::fchmod(fd, modeFor(writtenPath)) != 0) fail("could not be written", errno);
    if (durable && ::fsync(fd) != 0) fail("could not be written", errno);
    const int closed = std::fclose(file);
    file = nullptr;
    if (closed != 0) fail("could not be written", errno);
    // What may have come in the meantime.
    refuseNonRegularFile(writtenPath, targetPath);
    if (::rename(tempPath.c_str(), writtenPath.c_str()) != 0) fail("could not be put in place", errno);
    committed = true;
    cleanup.reset();
}

void AtomicOutputFile::fail(const std::string& what, int error) const {
    // Through a link the folder written is the linked file's: say which.
    const std::string via = writtenPath.empty() || writtenPath == targetPath ? "" : " (a link to " + writtenPath + ")";
    throw WriteError("output " + targetPath + via + " " + what + ": " + std::strerror(error != 0 ? error : EIO));
}

} // namespace geospot_tool
