// The host's object for one candidate pixel file. The host derives from it
// and overrides what it implements; the module calls it through the virtual
// operations below, whose order is part of the binary contract and must not
// change. The module never owns, copies or deletes a HostFile.
#pragma once

#include <cstdint>

class HostFile {
public:
    // 1: not called by the module.
    virtual ~HostFile() = default;
    // 2-6: reserved for the host; not called by the module.
    virtual int reserved2() { return 0; }
    virtual int reserved3() { return 0; }
    virtual int reserved4() { return 0; }
    virtual int reserved5() { return 0; }
    virtual int reserved6() { return 0; }
    // 7: prepares the file for reading; non-zero on success. mode is the
    // argument of the reader's open, passed on unchanged.
    virtual int open(int /*mode*/) { return 0; }
    // 8: relayed by FileReader::relayB.
    virtual int hostOpB() { return 0; }
    // 9: stores up to count bytes at buffer; returns the number stored.
    virtual int read(void* /*buffer*/, int /*count*/) { return 0; }
    // 10: reserved; not called.
    virtual int reserved10() { return 0; }
    // 11: origin host_codes::fromStart (0) or fromCurrent (1), HostCodes.h.
    // The module ignores the result.
    virtual int seek(int /*offset*/, int /*origin*/) { return 0; }
    // 12: relayed by FileReader::relayC.
    virtual int hostOpC() { return 0; }
    // 13: relayed by FileReader::relayA with its arguments unchanged.
    virtual int hostOpA(int /*request*/, void* /*data*/) { return 0; }
    // 14: reserved; not called.
    virtual int reserved14() { return 0; }
    // 15: size of the pixel file in bytes; must work before open.
    virtual std::uint32_t length() { return 0; }
    // 16: reserved; not called.
    virtual int reserved16() { return 0; }
    // 17: full path of the pixel file, NUL-terminated, in the platform's path
    // syntax; must work before open. The module copies what it needs at once.
    virtual const char* path() { return ""; }

protected:
    HostFile() = default;
    HostFile(const HostFile&) = default;
    HostFile& operator=(const HostFile&) = default;
};
