/*
 * Finds the reader module, loads it and checks that it is of the expected kind before it is used.
 * A path given by the caller is the only one tried; an empty path starts a search through places
 * worked out from the program's own location. The constructor then resolves the two exports and
 * asks the module for its role, and it throws ModuleError if a step fails. A finished object
 * therefore has both functions at hand.
 */
#include "ModuleLibrary.h"

#include <geospot/HostCodes.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace geospot_client {

namespace {

constexpr char kModuleFile[] = "geospot-reader.so";
// Where an install under the usual library folder puts the module, seen from the program.
constexpr char kUsualModuleDir[] = "../lib/geospot";
#ifdef GEOSPOT_INSTALLED_MODULE_DIR
constexpr const char* kInstalledModuleDir = GEOSPOT_INSTALLED_MODULE_DIR;
#else
// Without a folder set by the build this repeats the usual one, and candidates() lists it once.
constexpr const char* kInstalledModuleDir = kUsualModuleDir;
#endif

std::string executableDir() {
    std::vector<char> buf(4096);
    // readlink adds no NUL, so the length comes from its result. If it fails, the search starts
    // from the working directory.
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return ".";
    std::string exe(buf.data(), static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// The build puts the module beside the program; an install puts it under
// the library folder next to the program's bin folder.
std::vector<std::string> candidates() {
    const std::filesystem::path dir = executableDir();
    std::vector<std::string> list;
    for (const std::filesystem::path& sub : {std::filesystem::path("."),
                                             std::filesystem::path(kInstalledModuleDir),
                                             std::filesystem::path(kUsualModuleDir)}) {
        // For a program in /opt/g/bin the usual folder gives /opt/g/lib/geospot/geospot-reader.so.
        // An absolute install folder replaces dir altogether. Normalising comes first so that two
        // spellings of one path compare equal below.
        const std::string candidate = (dir / sub / kModuleFile).lexically_normal().string();
        if (std::find(list.begin(), list.end(), candidate) == list.end()) list.push_back(candidate);
    }
    return list;
}

} // namespace

std::string ModuleLibrary::defaultCandidates() {
    std::string text;
    for (const auto& c : candidates()) text += (text.empty() ? "" : ", ") + c;
    return text;
}

ModuleLibrary::ModuleLibrary(const std::string& path) {
    if (path.empty()) {
        for (const auto& candidate : candidates()) {
            // Asks only whether the file exists: one that is there but does not load ends in an
            // error, and later candidates are not tried.
            if (::access(candidate.c_str(), F_OK) == 0) {
                loadedPath = candidate;
                break;
            }
        }
        if (loadedPath.empty()) {
            throw ModuleError("cannot find the reader module " + std::string(kModuleFile) + " (looked for " +
                              defaultCandidates() + "); name it with --module PATH");
        }
    } else {
        // A bare name would make dlopen search the library path instead of the file named.
        loadedPath = path.find('/') == std::string::npos ? "./" + path : path;
    }

    // RTLD_NOW makes unresolved functions fail here and not in the middle of an image; RTLD_LOCAL
    // keeps the module's symbols from serving libraries loaded later.
    handle = ::dlopen(loadedPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        throw ModuleError("cannot load the reader module " + loadedPath + ": " + (why ? why : "unknown error"));
    }
    identifyFn = reinterpret_cast<ModuleIdentifyFn>(::dlsym(handle, kModuleIdentifySymbol));
    newAnalyzerFn = reinterpret_cast<NewRastrelFileAnalyzerFn>(::dlsym(handle, kNewRastrelFileAnalyzerSymbol));
    const char* missing = identifyFn == nullptr ? kModuleIdentifySymbol
                          : newAnalyzerFn == nullptr ? kNewRastrelFileAnalyzerSymbol
                                                     : nullptr;
    // The destructor does not run for an object whose constructor throws, so the handle has to be
    // closed by hand.
    if (missing != nullptr) {
        ::dlclose(handle);
        throw ModuleError("the module " + loadedPath + " lacks the export " + missing);
    }
    const char* role = identifyFn(host_codes::selectRole);
    if (role == nullptr || std::strcmp(role, host_codes::kRoleName) != 0) {
        ::dlclose(handle);
        throw ModuleError("the module " + loadedPath + " is not an image file reader (it says \"" +
                          (role ? role : "") + "\")");
    }
}

ModuleLibrary::~ModuleLibrary() {
    // May unmap the module's code, so the analyzers and readers it made must be destroyed before
    // this.
    if (handle != nullptr) ::dlclose(handle);
}

} // namespace geospot_client
