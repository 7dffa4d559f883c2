// The in-memory host file that also records every call and can fail or throw
// at a chosen call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <geospot/HostCodes.h>

#include "MemoryHostFile.h"

namespace testing_support {

class RecordingHostFile : public MemoryHostFile {
public:
    explicit RecordingHostFile(std::string pixelPath = {}, std::uint32_t fileLength = 0)
        : MemoryHostFile(std::move(pixelPath), fileLength) {}

    // Serves read and seek from these bytes; length follows unless set apart.
    void setContent(std::vector<std::uint8_t> bytes) {
        content = std::move(bytes);
        lengthValue = static_cast<std::uint32_t>(content.size());
    }

    // Runs action instead of the operation's body at its nth call (1-based),
    // for example to throw. Calls are still recorded.
    void failAt(const std::string& op, int nth, std::function<void()> action) { faults[op] = {nth, std::move(action)}; }

    int open(int mode) override {
        note("open");
        lastOpenMode = mode;
        return openResult;
    }
    int hostOpB() override { note("hostOpB"); return opBResult; }
    int read(void* buffer, int count) override {
        note("read");
        readCounts.push_back(count);
        return MemoryHostFile::read(buffer, count);
    }
    int seek(int offset, int origin) override {
        note("seek");
        seeks.emplace_back(offset, origin);
        return MemoryHostFile::seek(offset, origin);
    }
    int hostOpC() override { note("hostOpC"); return opCResult; }
    int hostOpA(int request, void* data) override {
        note("hostOpA");
        lastOpARequest = request;
        lastOpAData = data;
        return opAResult;
    }
    std::uint32_t length() override { note("length"); return MemoryHostFile::length(); }
    const char* path() override { note("path"); return MemoryHostFile::path(); }

    int count(const std::string& op) const {
        auto it = calls.find(op);
        return it == calls.end() ? 0 : it->second;
    }

    int openResult = host_codes::succeeded;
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
};

} // namespace testing_support
