// What the process holds from the kernel: open file descriptors and mapped
// files. Taken before and after a case to show that nothing stays behind.
#pragma once

#include <map>
#include <string>

namespace robustness {

struct ProcessResources {
    std::map<int, std::string> descriptors;   // fd -> what it refers to
    std::map<std::string, int> mappedFiles;   // file-backed mappings by path
    long residentKiB = 0;                     // VmRSS

    static ProcessResources take();
};

// Empty when both hold the same descriptors and mapped files; else what differs.
std::string differences(const ProcessResources& before, const ProcessResources& after);

} // namespace robustness
