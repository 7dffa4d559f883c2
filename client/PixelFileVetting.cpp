#include "PixelFileVetting.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ImageErrors.h"

namespace geospot_client {

namespace {

// The module measures files in 32 bits: from here on it would see the length
// modulo 4 GiB.
constexpr std::uint64_t kLargestPixelFile = (std::uint64_t{1} << 32) - 1;

} // namespace

// File systems whose files are the kernel's views, not stored bytes: they
// report a size of 0 and read as whatever the kernel makes of them.
const char* kernelFileSystem(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return nullptr;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC: return "proc";
    case SYSFS_MAGIC: return "sysfs";
    case DEBUGFS_MAGIC: return "debugfs";
    case TRACEFS_MAGIC: return "tracefs";
    case SECURITYFS_MAGIC: return "securityfs";
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC: return "cgroup";
    case EFIVARFS_MAGIC: return "efivarfs";
    case PSTOREFS_MAGIC: return "pstore";
    case BPF_FS_MAGIC: return "bpf";
    default: return nullptr;
    }
}

namespace {

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

[[noreturn]] void throwCannotOpen(int error) {
    throw ImageError(std::string("cannot open: ") + std::strerror(error), error);
}

} // namespace

const char* kindOf(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "not a regular file";
}

int openPixelFile(const std::string& path, std::uint64_t& length) {
    // Without blocking: opening a FIFO for reading would wait for a writer.
    Descriptor pixels{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (pixels.fd < 0) throwCannotOpen(errno);
    struct stat st {};
    if (::fstat(pixels.fd, &st) != 0) throwCannotOpen(errno);
    if (!S_ISREG(st.st_mode)) {
        // A folder gives EISDIR, as reading from one would.
        throw NotAnImageError(std::string("is ") + kindOf(st.st_mode) + ", not a pixel file",
                              S_ISDIR(st.st_mode) ? EISDIR : 0);
    }
    if (const char* kernel = kernelFileSystem(pixels.fd))
        throw NotAnImageError(std::string("is a file of the kernel's ") + kernel + " file system, not a pixel file");
    length = static_cast<std::uint64_t>(st.st_size);
    if (length > kLargestPixelFile) {
        throw ImageError("is " + std::to_string(length) +
                         " bytes long; pixel files of 4 GiB or more cannot be read (the module's file lengths are "
                         "32-bit)");
    }
    const int flags = ::fcntl(pixels.fd, F_GETFL);
    if (flags >= 0) ::fcntl(pixels.fd, F_SETFL, flags & ~O_NONBLOCK);
    return pixels.release();
}

} // namespace geospot_client
