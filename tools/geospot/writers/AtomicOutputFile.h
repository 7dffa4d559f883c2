// An output file that appears only when complete: written to a temporary
// file beside the target and renamed over it on commit. Until then an
// existing target is left as it was; without a commit the temporary file is
// removed, even when the process ends by std::terminate. A target that is a
// symbolic link is written at the file the link names, and stays a link. A
// file replaced keeps its permissions.
// The name "-" stands for standard output, written as it comes.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "TerminateCleanup.h"
#include "WriteError.h"

namespace geospot_tool {

class AtomicOutputFile {
public:
    // With durable, commit also waits until the content is on disk before the
    // rename, so that the new file survives a crash of the machine.
    AtomicOutputFile(std::string target, bool durable);  // throws WriteError
    static bool isStandardOutput(const std::string& target) { return target == "-"; }
    ~AtomicOutputFile();
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    std::FILE* stream() { return file; }
    int descriptor() const { return fd; }
    const std::string& target() const { return targetPath; }
    // Flushes, syncs if durable, and renames into place; throws WriteError.
    void commit();

private:
    [[noreturn]] void fail(const std::string& what, int error) const;

    std::string targetPath;   // as named, for messages
    std::string writtenPath;  // the file renamed over: the end of the target's links
    std::string tempPath;
    std::unique_ptr<TerminateCleanup> cleanup;  // of tempPath
    int fd = -1;
    std::FILE* file = nullptr;
    bool durable;
    bool committed = false;
    bool standardOutput = false;
};

} // namespace geospot_tool
