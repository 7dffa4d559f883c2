/*
 * Serves the module's reads from one descriptor, handed over through adopt or opened on demand by
 * open. A seek only changes position; read then copies from the cached window that starts at
 * cacheStart, and refills it through fill once position lies outside. While passing is set, read
 * moves position without touching the file or the caller's buffer.
 */
#include "PosixHostFile.h"

#include <geospot/HostCodes.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace geospot_client {

namespace {
constexpr std::size_t kCacheBytes = 128 * 1024;
constexpr std::size_t kPageBytes = 4096;
} // namespace

PosixHostFile::PosixHostFile(std::string p) : pathText(std::move(p)) {}

void PosixHostFile::adopt(int descriptor) {
    if (fd >= 0) ::close(fd);
    fd = descriptor;
    startReading();
}

void PosixHostFile::startReading() {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    struct stat st {};
    // A failed fstat leaves the size at 0, so passing then advances over nothing.
    openedSize = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    position = 0;
}

PosixHostFile::~PosixHostFile() {
    if (fd >= 0) ::close(fd);
}

int PosixHostFile::open(int /*mode*/) {
    // A descriptor already held is kept with its position; the path is not opened a second time.
    if (fd >= 0) return host_codes::succeeded;
    fd = ::open(pathText.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return host_codes::failed;
    startReading();
    return host_codes::succeeded;
}

std::uint32_t PosixHostFile::length() {
    struct stat st {};
    if ((fd >= 0 ? ::fstat(fd, &st) : ::stat(pathText.c_str(), &st)) != 0) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size));  // the module's sizes are 32-bit
}

int PosixHostFile::seek(int offset, int origin) {
    std::int64_t target = offset;
    // Summed in 64 bits, so a relative seek from beyond 2 GiB does not overflow.
    if (origin == host_codes::fromCurrent) target += static_cast<std::int64_t>(position);
    else if (origin != host_codes::fromStart) return -1;
    if (target < 0) return -1;
    position = static_cast<std::uint64_t>(target);
    return 0;
}

// Reads count bytes at offset `at` straight from the file; fewer at its end.
std::size_t PosixHostFile::fill(std::uint8_t* target, std::size_t count, std::uint64_t at) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, target + done, count - done, static_cast<off_t>(at + done));
        // A signal that interrupts the call is no failure: the same bytes are asked for again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            readError = errno;
            break;
        }
        if (n == 0) {
            readError = 0;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Only a short count sets readError; a full one leaves the earlier value.
    return done;
}

int PosixHostFile::pass(std::size_t count) {
    // Testing for the end first keeps the unsigned subtraction from wrapping. With openedSize 100
    // and position 90, a count of 20 passes 10 bytes.
    const std::uint64_t n = position >= openedSize ? 0 : std::min<std::uint64_t>(count, openedSize - position);
    readError = 0;
    position += n;
    return static_cast<int>(n);
}

int PosixHostFile::read(void* buffer, int count) {
    if (fd < 0 || count <= 0) return 0;
    if (passing) return pass(static_cast<std::size_t>(count));
    auto* out = static_cast<std::uint8_t*>(buffer);
    const auto wanted = static_cast<std::size_t>(count);
    std::size_t done = 0;
    while (done < wanted) {
        if (position >= cacheStart && position < cacheStart + cacheLength) {
            const auto offset = static_cast<std::size_t>(position - cacheStart);
            std::size_t n = cacheLength - offset;
            if (n > wanted - done) n = wanted - done;
            std::memcpy(out + done, cache.get() + offset, n);
            done += n;
            position += n;
            continue;
        }
        const std::size_t rest = wanted - done;
        // The cached window stays as it was, still valid for a later seek back into it.
        if (rest >= kCacheBytes) {
            // Large rows go straight into the caller's buffer.
            const std::size_t n = fill(out + done, rest, position);
            done += n;
            position += n;
            break;
        }
        if (!cache) {
            cache.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kPageBytes, kCacheBytes)));
            if (!cache) return static_cast<int>(done);
        }
        // The window starts exactly at position, so the next turn of the loop copies from it; an
        // empty fill ends the read short.
        cacheStart = position;
        cacheLength = fill(cache.get(), kCacheBytes, position);
        if (cacheLength == 0) break;
    }
    return static_cast<int>(done);
}

} // namespace geospot_client
