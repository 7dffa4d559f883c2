// The built module loaded with dlopen and its two exports resolved by name,
// as a host does it.
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include <geospot/ModuleExports.h>

namespace testing_support {

// Owns the dlopen handle and is not copyable, so the handle is closed once. Objects made through
// newAnalyzer run code in the module and must be destroyed before this one.
class LoadedModule {
public:
    explicit LoadedModule(const std::string& path = GEOSPOT_MODULE_PATH) {
        // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL
        // keeps the module's symbols from resolving those of later loads.
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) throw std::runtime_error(std::string("dlopen: ") + ::dlerror());
        identify = reinterpret_cast<ModuleIdentifyFn>(::dlsym(handle, kModuleIdentifySymbol));
        newAnalyzer = reinterpret_cast<NewRastrelFileAnalyzerFn>(::dlsym(handle, kNewRastrelFileAnalyzerSymbol));
        if (identify == nullptr || newAnalyzer == nullptr) {
            ::dlclose(handle);
            // A throwing constructor skips the destructor, hence the dlclose before it.
            throw std::runtime_error("module lacks an export");
        }
    }
    ~LoadedModule() { ::dlclose(handle); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    void* handle = nullptr;
    ModuleIdentifyFn identify = nullptr;
    NewRastrelFileAnalyzerFn newAnalyzer = nullptr;
};

} // namespace testing_support
