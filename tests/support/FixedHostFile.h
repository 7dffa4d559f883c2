// A HostFile over a fixed path and fixed pixel bytes held in memory (or just
// a length), with no recording and no allocation of its own: for tests that
// watch the module's allocations.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <geospot/HostFile.h>

namespace testing_support {

class FixedHostFile : public HostFile {
public:
    FixedHostFile(std::string pixelPath, std::uint32_t fileLength)
        : pathText(std::move(pixelPath)), lengthValue(fileLength) {}
    FixedHostFile(std::string pixelPath, std::vector<std::uint8_t> pixels)
        : pathText(std::move(pixelPath)),
          lengthValue(static_cast<std::uint32_t>(pixels.size())),
          content(std::move(pixels)) {}

    int open(int) override { return 1; }
    int read(void* buffer, int count) override {
        std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
        const std::size_t available = position < content.size() ? content.size() - position : 0;
        if (n > available) n = available;
        if (n != 0) std::memcpy(buffer, content.data() + position, n);
        position += n;
        return static_cast<int>(n);
    }
    int seek(int offset, int origin) override {
        const long long target = (origin == 0 ? 0 : static_cast<long long>(position)) + offset;
        position = static_cast<std::size_t>(target < 0 ? 0 : target);
        return 0;
    }
    std::uint32_t length() override { return lengthValue; }
    const char* path() override { return pathText.c_str(); }

    std::string pathText;
    std::uint32_t lengthValue;

private:
    std::vector<std::uint8_t> content;
    std::size_t position = 0;
};

} // namespace testing_support
