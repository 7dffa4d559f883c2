// The host's file object over a POSIX file: the module's only way to the
// pixel file. Reads go through a buffer of our own, so that the many small
// reads and relative seeks of narrow images cost no system call each.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <geospot/HostFile.h>

namespace geospot_client {

class PosixHostFile final : public HostFile {
public:
    explicit PosixHostFile(std::string path);
    // Takes over a descriptor already open for reading on path: the host
    // checks what the file is before the module sees it, and the module then
    // reads that same file, whatever happens to the name meanwhile.
    void adopt(int descriptor);
    ~PosixHostFile() override;
    PosixHostFile(const PosixHostFile&) = delete;
    PosixHostFile& operator=(const PosixHostFile&) = delete;

    int open(int mode) override;
    int read(void* buffer, int count) override;
    int seek(int offset, int origin) override;
    std::uint32_t length() override;
    const char* path() override { return pathText.c_str(); }

    // Why the last read came up short: an errno value, or 0 at the end of the file.
    int lastReadError() const { return readError; }

    // While passing, a read advances over the bytes it is asked for, as far
    // as the file holds them, and stores nothing: rows before the first one
    // wanted go by without being fetched.
    void passReads(bool on) { passing = on; }
    // Where the next read starts; moving it on by a number of bytes (reads
    // beyond the end of the file come up short).
    std::uint64_t tell() const { return position; }
    void advance(std::uint64_t bytes) { position += bytes; }

private:
    void startReading();  // on a newly open descriptor
    std::size_t fill(std::uint8_t* target, std::size_t count, std::uint64_t at);
    int pass(std::size_t count);

    std::string pathText;
    int fd = -1;
    std::uint64_t position = 0;
    struct FreeCache {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, FreeCache> cache;  // page-aligned: the kernel copies into it fastest
    std::uint64_t cacheStart = 0;
    std::size_t cacheLength = 0;
    int readError = 0;
    bool passing = false;
    std::uint64_t openedSize = 0;  // what passing may advance over
};

} // namespace geospot_client
