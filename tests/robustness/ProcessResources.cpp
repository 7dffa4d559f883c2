/*
 * Takes a snapshot of what the process holds, read from Linux's /proc/self, and describes how two
 * snapshots differ. take records open descriptors with their targets, mapped files with their
 * number of mappings, and resident memory. differences compares the descriptors and mappings and
 * returns an empty string when they match, so a test can take one snapshot before and one after
 * the work and expect "". Resident memory is recorded but not compared.
 */
#include "ProcessResources.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace robustness {

namespace {

std::string linkTarget(const std::string& path) {
    char buffer[4096];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    // readlink adds no terminating zero, so the length has to come from its result.
    return n < 0 ? std::string("?") : std::string(buffer, static_cast<std::size_t>(n));
}

} // namespace

ProcessResources ProcessResources::take() {
    ProcessResources r;
    // The listing's own descriptor is left out: it is open only while we look.
    DIR* dir = ::opendir("/proc/self/fd");
    const int own = dir != nullptr ? ::dirfd(dir) : -1;
    while (dir != nullptr) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        // Skips "." and "..", on which stoi would throw.
        if (entry->d_name[0] == '.') continue;
        const int fd = std::stoi(entry->d_name);
        if (fd == own) continue;
        r.descriptors[fd] = linkTarget(std::string("/proc/self/fd/") + entry->d_name);
    }
    if (dir != nullptr) ::closedir(dir);

    // Opened after the descriptor listing is finished, so this stream does not appear in it.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        // address perms offset dev inode [path]
        std::istringstream fields(line);
        std::string address, perms, offset, device, inode, path;
        fields >> address >> perms >> offset >> device >> inode;
        // Reads the rest of the line, so a path containing spaces stays whole.
        std::getline(fields >> std::ws, path);
        // Inode 0 marks memory with no file behind it, such as the heap or stack. A file counts
        // once per mapped segment, so one library usually has several.
        if (inode != "0" && !path.empty()) ++r.mappedFiles[path];
    }

    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // stol skips the padding after the label and stops before the unit.
        if (line.rfind("VmRSS:", 0) == 0) r.residentKiB = std::stol(line.substr(6));
    }
    return r;
}

std::string differences(const ProcessResources& before, const ProcessResources& after) {
    std::ostringstream out;
    for (const auto& [fd, target] : after.descriptors) {
        auto it = before.descriptors.find(fd);
        if (it == before.descriptors.end()) out << "new fd " << fd << " -> " << target << "\n";
        else if (it->second != target) out << "fd " << fd << " now -> " << target << "\n";
    }
    for (const auto& [fd, target] : before.descriptors) {
        if (after.descriptors.count(fd) == 0) out << "fd " << fd << " (" << target << ") closed\n";
    }
    for (const auto& [path, count] : after.mappedFiles) {
        auto it = before.mappedFiles.find(path);
        const int was = it == before.mappedFiles.end() ? 0 : it->second;
        if (was != count) out << "mappings of " << path << ": " << was << " -> " << count << "\n";
    }
    // The loop above sees only paths still mapped; this one reports those that are gone entirely.
    for (const auto& [path, count] : before.mappedFiles) {
        if (after.mappedFiles.count(path) == 0) out << "mappings of " << path << ": " << count << " -> 0\n";
    }
    return out.str();
}

} // namespace robustness
