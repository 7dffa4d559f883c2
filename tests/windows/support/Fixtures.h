// Fixtures of the Windows test program: a private folder under the user's
// temporary path, a HostFile that reads a real file through the kernel, and
// the module DLL loaded as a host loads it.
#pragma once

#include <cstdint>

#include "host/ModuleExports.h"
#include "support/HostWin32.h"
#include "support/Text.h"

namespace wintest {

// A folder of its own under GetTempPathA, removed with everything written
// into it. Paths come back in backslash form, with the drive letter.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const Text& path() const { return root; }  // ends with a backslash
    Text write(const Text& name, const Text& bytes);
    Text makeFolder(const Text& name);
    // A file whose length is logicalSize while only text is stored (the rest
    // is a hole the file system need not back).
    Text writeSparse(const Text& name, const Text& text, std::uint64_t logicalSize);

private:
    Text root;
    List<Text> files;
    List<Text> folders;
};

// The host's file object for one pixel file on disk. path() answers the path
// exactly as given (any slash form); length works before open.
class DiskHostFile : public HostFile {
public:
    explicit DiskHostFile(Text pixelPath) : pathText(static_cast<Text&&>(pixelPath)) {}
    ~DiskHostFile() override;
    DiskHostFile(const DiskHostFile&) = delete;
    DiskHostFile& operator=(const DiskHostFile&) = delete;

    int open(int mode) override;
    int read(void* buffer, int count) override;
    int seek(int offset, int origin) override;
    std::uint32_t length() override;
    const char* path() override { return pathText.c_str(); }

    Text pathText;
    bool lengthGiven = false;  // answer lengthValue instead of measuring
    std::uint32_t lengthValue = 0;
    int lastOpenMode = -1;

private:
    HANDLE handle = INVALID_HANDLE_VALUE;
};

// A host file that is only a path and a length: for names that no file
// system holds.
class PathOnlyHostFile : public HostFile {
public:
    PathOnlyHostFile(Text pixelPath, std::uint32_t fileLength)
        : pathText(static_cast<Text&&>(pixelPath)), lengthValue(fileLength) {}
    std::uint32_t length() override { return lengthValue; }
    const char* path() override { return pathText.c_str(); }

    Text pathText;
    std::uint32_t lengthValue;
};

// geospot-reader.dll loaded with LoadLibraryA, its exports found with
// GetProcAddress by their plain names.
class LoadedDll {
public:
    static void setPath(Text dllPath);
    static LoadedDll& instance();
    ~LoadedDll();
    LoadedDll(const LoadedDll&) = delete;
    LoadedDll& operator=(const LoadedDll&) = delete;

    HMODULE module = nullptr;
    Text path;
    ModuleIdentifyFn identify = nullptr;
    NewRastrelFileAnalyzerFn newAnalyzer = nullptr;

private:
    LoadedDll();
};

// True when the file can be opened with no sharing and cut to nothing, which
// neither an open handle nor a mapping of it (the module's included) allows.
// The file is empty afterwards.
bool truncatesWhenUnheld(const Text& path);

Text forwardSlashes(Text path);
// The whole content of a file; throws FixtureError when it cannot be read.
Text readWholeFile(const Text& path);
// An environment variable's value; empty when it is not set.
Text environment(const char* name);

// Thrown when a fixture cannot be made; the case fails with its text.
struct FixtureError {
    Text what;
};
Text sequenceBytes(std::size_t count, std::uint8_t first = 1);

} // namespace wintest
