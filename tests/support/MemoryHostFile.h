// The host file the tests, benchmarks and fuzzers drive the module with: a
// fixed path, a length, and pixel bytes held in memory (its own, or borrowed
// from the caller for large benchmark images). read copies, seek moves the
// position and never fails, and one chosen read may come up short. It
// allocates nothing while the module uses it, so tests that watch the
// module's allocations can use it too.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <geospot/HostCodes.h>
#include <geospot/HostFile.h>

namespace testing_support {

class MemoryHostFile : public HostFile {
public:
    // A file of this length whose bytes are never read.
    MemoryHostFile(std::string pixelPath, std::uint32_t fileLength)
        : pathText(std::move(pixelPath)), lengthValue(fileLength) {}
    // A file of these bytes; length follows them.
    MemoryHostFile(std::string pixelPath, std::vector<std::uint8_t> bytes)
        : pathText(std::move(pixelPath)),
          lengthValue(static_cast<std::uint32_t>(bytes.size())),
          content(std::move(bytes)) {}
    // A file of bytes the caller keeps alive as long as this file.
    MemoryHostFile(std::string pixelPath, const std::uint8_t* bytes, std::size_t byteCount)
        : pathText(std::move(pixelPath)),
          lengthValue(static_cast<std::uint32_t>(byteCount)),
          borrowed(bytes),
          borrowedSize(byteCount) {}

    // The nth read (1-based) stores at most `bytes` bytes.
    void shortReadAt(int nth, int bytes) {
        shortRead = nth;
        shortReadBytes = bytes < 0 ? 0 : static_cast<std::size_t>(bytes);
    }

    int open(int /*mode*/) override { return host_codes::succeeded; }
    int read(void* buffer, int count) override {
        ++reads;
        if (count < 0) return 0;
        std::size_t n = static_cast<std::size_t>(count);
        const std::size_t size = byteCount();
        const std::size_t available = position < size ? size - position : 0;
        if (n > available) n = available;
        if (reads == shortRead && shortReadBytes < n) n = shortReadBytes;
        if (n != 0) std::memcpy(buffer, bytes() + position, n);
        position += n;
        return static_cast<int>(n);
    }
    int seek(int offset, int origin) override {
        const long long base = origin == host_codes::fromStart ? 0 : static_cast<long long>(position);
        const long long target = base + offset;
        position = target < 0 ? 0 : static_cast<std::size_t>(target);
        return 0;
    }
    std::uint32_t length() override { return lengthValue; }
    const char* path() override { return pathText.c_str(); }

    std::string pathText;
    std::uint32_t lengthValue;
    std::vector<std::uint8_t> content;  // the bytes served, unless borrowed
    std::size_t position = 0;
    int reads = 0;  // read calls so far

private:
    const std::uint8_t* bytes() const { return borrowed != nullptr ? borrowed : content.data(); }
    std::size_t byteCount() const { return borrowed != nullptr ? borrowedSize : content.size(); }

    const std::uint8_t* borrowed = nullptr;
    std::size_t borrowedSize = 0;
    int shortRead = 0;  // none
    std::size_t shortReadBytes = 0;
};

} // namespace testing_support
