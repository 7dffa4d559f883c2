// A lean HostFile for fuzzing: a path, a length and pixel bytes in memory,
// and one read that may come up short.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/HostFile.h"

namespace fuzzing {

// Copies reads out of a vector in memory and counts every call, so that one chosen call can
// deliver fewer bytes; read and seek share position, which read advances only by what it copied.
class FuzzHostFile final : public HostFile {
public:
    // content must stay declared before lengthValue: members initialise in declaration order, and
    // the length is taken from the filled vector.
    FuzzHostFile(std::string pixelPath, std::vector<std::uint8_t> bytes)
        : pathText(std::move(pixelPath)), content(std::move(bytes)),
          lengthValue(static_cast<std::uint32_t>(content.size())) {}

    int open(int /*mode*/) override { return 1; }
    int read(void* buffer, int count) override {
        ++reads;
        if (count < 0) return 0;
        std::size_t n = static_cast<std::size_t>(count);
        // A position past the end leaves 0 bytes, where a bare subtraction would wrap. With 10
        // bytes and position 8, a request for 4 yields 2.
        const std::size_t avail = position < content.size() ? content.size() - position : 0;
        if (n > avail) n = avail;
        if (reads == shortReadAt && shortReadBytes < n) n = shortReadBytes;
        if (n != 0) std::memcpy(buffer, content.data() + position, n);
        position += n;
        return static_cast<int>(n);
    }
    int seek(int offset, int origin) override {
        const long long base = origin == 0 ? 0 : static_cast<long long>(position);
        const long long target = base + offset;
        // A target before the start lands on 0: position 10 with origin 1 and offset -12 gives -2,
        // hence 0.
        position = target < 0 ? 0 : static_cast<std::size_t>(target);
        return 0;
    }
    std::uint32_t length() override { return lengthValue; }
    const char* path() override { return pathText.c_str(); }

    std::string pathText;
    std::vector<std::uint8_t> content;
    std::uint32_t lengthValue;
    std::size_t position = 0;
    int reads = 0;
    int shortReadAt = 0;  // 1-based; 0 for none
    std::size_t shortReadBytes = 0;
};

} // namespace fuzzing
