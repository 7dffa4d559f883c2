// The host's interface to a format analyzer. The order of the virtual
// operations is part of the binary contract and must not change.
#pragma once

#include <cstdint>

class HostFile;
class FileReader;

class FileAnalyzer {
public:
    // 1: the host deletes analyzers through this; memory returns to the module's heap.
    virtual ~FileAnalyzer() = default;
    // 2: 2 when file is of this format, 0 when not. With requestedFormat
    // non-null, only the format name is compared and file is not used.
    virtual int identify(HostFile* file, const char* requestedFormat) = 0;
    // 3: a new reader for file, owned by the caller; null when none can be made.
    virtual FileReader* createReader(HostFile* /*file*/) { return nullptr; }
    // 4: reserved.
    virtual int reserved4(std::int32_t) { return 0; }
    // 5-9: descriptors; static texts the caller must not free.
    virtual const char* formatName() = 0;
    virtual const char* vendorName() { return nullptr; }
    virtual const char* formatDescription() { return nullptr; }
    // Null-terminated array of extensions without the leading dot.
    virtual const char* const* extensionList() { return nullptr; }
    virtual const char* copyrightNotice() { return nullptr; }
    // 10-14: reserved.
    virtual int reserved10(std::int32_t, std::int32_t) { return 0; }
    virtual int reserved11(std::int32_t, std::int32_t) { return 0; }
    virtual int reserved12(std::int32_t, std::int32_t) { return 0; }
    virtual int reserved13(std::int32_t) { return 0; }
    virtual int reserved14(std::int32_t) { return 0; }

protected:
    FileAnalyzer() = default;
    FileAnalyzer(const FileAnalyzer&) = default;
    FileAnalyzer& operator=(const FileAnalyzer&) = default;
};
