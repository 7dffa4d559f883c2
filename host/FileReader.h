// The host's interface to a reader of one image. The order of the virtual
// operations is part of the binary contract and must not change.
#pragma once

#include <cstdint>

// A result of two 32-bit words, for the reserved operation 16.
struct WordPair {
    std::int32_t low;
    std::int32_t high;
};

class FileReader {
public:
    // 1: the host deletes readers through this; memory returns to the module's heap.
    virtual ~FileReader() = default;
    // 2: opens the image; 1 when ready, 0 when not.
    virtual int open(int mode) = 0;
    // 3-5: passed to the HostFile's hostOpA, hostOpB and hostOpC.
    virtual int relayA(int request, void* data) = 0;
    virtual int relayB() { return 1; }
    virtual int relayC() { return 0; }
    // 6-8: reserved.
    virtual int reserved6() { return 0; }
    virtual int reserved7() { return 0; }
    virtual int reserved8(std::int32_t) { return 0; }
    // 9: delivers one row into buffer; 1 when delivered, 0 when not.
    virtual int readRow(int /*row*/, void* /*buffer*/) { return 0; }
    // 10: reserved.
    virtual int reserved10(std::int32_t, std::int32_t) { return 0; }
    // 11: stores the answer for a TIFF tag through value; 1 when supported.
    virtual int getTag(int /*tag*/, void* /*value*/) { return 0; }
    // 12-16: reserved.
    virtual int reserved12(std::int32_t, std::int32_t) { return 0; }
    virtual int reserved13(std::int32_t, std::int32_t, std::int32_t) { return 0; }
    virtual int reserved14(std::int32_t, std::int32_t) { return 0; }
    virtual int reserved15(std::int32_t) { return 0; }
    virtual WordPair reserved16() { return WordPair{0, 0}; }

protected:
    FileReader() = default;
    FileReader(const FileReader&) = default;
    FileReader& operator=(const FileReader&) = default;
};
