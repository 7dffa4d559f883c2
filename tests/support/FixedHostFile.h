// A HostFile that serves a fixed path and length and does nothing else: no
// recording and no allocation, for tests that watch the module's allocations.
#pragma once

#include <cstdint>
#include <string>

#include "host/HostFile.h"

namespace testing_support {

class FixedHostFile : public HostFile {
public:
    FixedHostFile(std::string pixelPath, std::uint32_t fileLength)
        : pathText(std::move(pixelPath)), lengthValue(fileLength) {}

    std::uint32_t length() override { return lengthValue; }
    const char* path() override { return pathText.c_str(); }

    std::string pathText;
    std::uint32_t lengthValue;
};

} // namespace testing_support
