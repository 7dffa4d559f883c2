// A host file whose pixel bytes are in memory: read is a plain copy, as a
// host's read from its own cache would be at best.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "host/HostFile.h"

namespace bench {

class MemoryHostFile final : public HostFile {
public:
    MemoryHostFile(std::string pixelPath, const std::uint8_t* bytes, std::size_t byteCount)
        : pathText(std::move(pixelPath)), data(bytes), size(byteCount) {}

    int open(int /*mode*/) override { return 1; }
    int read(void* buffer, int count) override {
        std::size_t n = static_cast<std::size_t>(count);
        if (n > size - position) n = size - position;
        std::memcpy(buffer, data + position, n);
        position += n;
        return static_cast<int>(n);
    }
    int seek(int offset, int origin) override {
        const long long base = origin == 0 ? 0 : static_cast<long long>(position);
        long long target = base + offset;
        if (target < 0) target = 0;
        if (target > static_cast<long long>(size)) target = static_cast<long long>(size);
        position = static_cast<std::size_t>(target);
        return 0;
    }
    std::uint32_t length() override { return static_cast<std::uint32_t>(size); }
    const char* path() override { return pathText.c_str(); }

private:
    std::string pathText;
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

} // namespace bench
