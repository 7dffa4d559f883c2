// The reader module, loaded at run time as an image file service loads it.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include <geospot/ModuleExports.h>

namespace geospot_client {

struct ModuleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ModuleLibrary {
public:
    // Loads the module at path, or, with an empty path, the one built beside
    // this program or installed with it. Throws ModuleError naming the cause.
    explicit ModuleLibrary(const std::string& path);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    const std::string& path() const { return loadedPath; }
    const char* identify(int selector) const { return identifyFn(selector); }
    // A new analyzer owned by the caller; null when the module cannot make one.
    std::unique_ptr<FileAnalyzer> newAnalyzer() const { return std::unique_ptr<FileAnalyzer>(newAnalyzerFn()); }

    // Where the module is looked for when no path is given, in order.
    static std::string defaultCandidates();

private:
    void* handle = nullptr;
    std::string loadedPath;
    ModuleIdentifyFn identifyFn = nullptr;
    NewRastrelFileAnalyzerFn newAnalyzerFn = nullptr;
};

} // namespace geospot_client
