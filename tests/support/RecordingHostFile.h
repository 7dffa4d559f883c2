// A HostFile test double: serves a path, a length and in-memory pixel bytes,
// records every call, and can fail or throw at a chosen call.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <geospot/HostFile.h>

namespace testing_support {

class RecordingHostFile : public HostFile {
public:
    explicit RecordingHostFile(std::string pixelPath = {}, std::uint32_t fileLength = 0)
        : pathText(std::move(pixelPath)), lengthValue(fileLength) {}

    // Serves read and seek from these bytes; length follows unless set apart.
    void setContent(std::vector<std::uint8_t> bytes) {
        content = std::move(bytes);
        lengthValue = static_cast<std::uint32_t>(content.size());
    }

    // Runs action instead of the operation's body at its nth call (1-based),
    // for example to throw. Calls are still recorded.
    void failAt(const std::string& op, int nth, std::function<void()> action) { faults[op] = {nth, std::move(action)}; }
    // The nth read stores only `bytes` bytes (at most what was asked).
    void shortReadAt(int nth, int bytes) { shortReads[nth] = bytes; }

    int open(int mode) override {
        note("open");
        lastOpenMode = mode;
        return openResult;
    }
    int hostOpB() override { note("hostOpB"); return opBResult; }
    int read(void* buffer, int count) override {
        note("read");
        readCounts.push_back(count);
        const int nth = calls["read"];
        int n = count;
        const auto avail = static_cast<long long>(content.size()) - static_cast<long long>(position);
        if (avail < n) n = avail > 0 ? static_cast<int>(avail) : 0;
        auto it = shortReads.find(nth);
        if (it != shortReads.end() && it->second < n) n = it->second;
        if (n > 0) std::memcpy(buffer, content.data() + position, static_cast<std::size_t>(n));
        position += static_cast<std::size_t>(n);
        return n;
    }
    int seek(int offset, int origin) override {
        note("seek");
        seeks.emplace_back(offset, origin);
        long long target = origin == 0 ? offset : static_cast<long long>(position) + offset;
        position = target < 0 ? 0 : static_cast<std::size_t>(target);
        return 0;
    }
    int hostOpC() override { note("hostOpC"); return opCResult; }
    int hostOpA(int request, void* data) override {
        note("hostOpA");
        lastOpARequest = request;
        lastOpAData = data;
        return opAResult;
    }
    std::uint32_t length() override { note("length"); return lengthValue; }
    const char* path() override { note("path"); return pathText.c_str(); }

    int count(const std::string& op) const {
        auto it = calls.find(op);
        return it == calls.end() ? 0 : it->second;
    }

    std::string pathText;
    std::uint32_t lengthValue;
    std::vector<std::uint8_t> content;
    std::size_t position = 0;
    int openResult = 1;
    int opAResult = 0, opBResult = 0, opCResult = 0;
    int lastOpenMode = -1;
    int lastOpARequest = 0;
    void* lastOpAData = nullptr;

    std::vector<std::string> log;  // every call in order
    std::vector<int> readCounts;
    std::vector<std::pair<int, int>> seeks;

private:
    void note(const std::string& op) {
        log.push_back(op);
        const int nth = ++calls[op];
        auto it = faults.find(op);
        if (it != faults.end() && it->second.first == nth) it->second.second();
    }

    std::map<std::string, int> calls;
    std::map<std::string, std::pair<int, std::function<void()>>> faults;
    std::map<int, int> shortReads;
};

} // namespace testing_support
