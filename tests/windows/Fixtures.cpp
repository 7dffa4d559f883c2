/*
 * Gives the test cases real files and the real DLL to work on. A TempFolder creates a folder of
 * its own, records what is written into it and removes that again when it goes. DiskHostFile
 * answers the host's file calls from a path, opening a handle only when asked, while its length
 * comes from a given value or from the file system. LoadedDll loads the module once per process
 * and looks up its two exports, so a path has to be set before the first use of instance(). Set-up
 * failures are thrown as runtime_error, mostly with the Windows error code.
 */
#include "Fixtures.h"

#include <stdexcept>

namespace wintest {

namespace {

std::string lastErrorText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": error " + std::to_string(::GetLastError());
}

// Writes in pieces of at most 1 MiB, so 0x280000 bytes take at least three calls. A call that
// succeeds but writes nothing counts as a failure, or the loop would never end. On failure the
// handle is closed here; otherwise the caller still owns it.
void writeAll(HANDLE h, const void* data, std::size_t size, const std::string& path) {
    const auto* p = static_cast<const char*>(data);
    while (size != 0) {
        DWORD written = 0;
        const DWORD chunk = size > 0x100000 ? 0x100000 : static_cast<DWORD>(size);
        if (!::WriteFile(h, p, chunk, &written, nullptr) || written == 0) {
            ::CloseHandle(h);
            throw std::runtime_error(lastErrorText("WriteFile", path));
        }
        p += written;
        size -= written;
    }
}

HANDLE createForWriting(const std::string& path) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error(lastErrorText("CreateFileA", path));
    return h;
}

std::string& configuredDllPath() {
    static std::string path;
    return path;
}

} // namespace

TempFolder::TempFolder() {
    char base[MAX_PATH + 1];
    const DWORD n = ::GetTempPathA(sizeof base, base);
    if (n == 0 || n > MAX_PATH) throw std::runtime_error("GetTempPathA failed");
    // The attempt number makes a new name after each failure, such as a folder that already
    // exists. The 102nd failure in a row, at attempt 101, is thrown.
    for (unsigned attempt = 0;; ++attempt) {
        std::string candidate = std::string(base) + "geospot-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                std::to_string(::GetTickCount()) + "-" + std::to_string(attempt);
        if (::CreateDirectoryA(candidate.c_str(), nullptr)) {
            root = candidate + "\\";
            return;
        }
        if (attempt > 100) throw std::runtime_error(lastErrorText("CreateDirectoryA", candidate));
    }
}

TempFolder::~TempFolder() {
    // Files go first because Windows removes only empty folders, and folders go newest first so
    // that an inner one precedes its parent.
    for (auto it = files.rbegin(); it != files.rend(); ++it) ::DeleteFileA(it->c_str());
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::RemoveDirectoryA(it->c_str());
    ::RemoveDirectoryA(root.c_str());
}

std::string TempFolder::write(const std::string& name, const std::string& bytes) {
    const std::string full = root + name;
    HANDLE h = createForWriting(full);
    // Recorded before the bytes are written, so the file is still deleted if writing throws.
    files.push_back(full);
    writeAll(h, bytes.data(), bytes.size(), full);
    ::CloseHandle(h);
    return full;
}

std::string TempFolder::write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    return write(name, std::string(bytes.begin(), bytes.end()));
}

std::string TempFolder::makeFolder(const std::string& name) {
    const std::string full = root + name;
    if (!::CreateDirectoryA(full.c_str(), nullptr)) throw std::runtime_error(lastErrorText("CreateDirectoryA", full));
    folders.push_back(full);
    return full + "\\";
}

std::string TempFolder::writeSparse(const std::string& name, const std::string& text, std::uint64_t logicalSize) {
    const std::string full = root + name;
    HANDLE h = createForWriting(full);
    files.push_back(full);
    writeAll(h, text.data(), text.size(), full);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(logicalSize);
    // Moves the end of the file to logicalSize without writing the bytes between, so a huge length
    // costs no long write. A size below the text's length would cut the text.
    if (!::SetFilePointerEx(h, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(h)) {
        ::CloseHandle(h);
        throw std::runtime_error(lastErrorText("SetEndOfFile", full));
    }
    ::CloseHandle(h);
    return full;
}

DiskHostFile::~DiskHostFile() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
}

int DiskHostFile::open(int mode) {
    lastOpenMode = mode;
    // A repeated open keeps the handle and its current position; only the recorded mode changes.
    if (handle != INVALID_HANDLE_VALUE) return 1;
    handle = ::CreateFileA(pathText.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle != INVALID_HANDLE_VALUE ? 1 : 0;
}

int DiskHostFile::read(void* buffer, int count) {
    DWORD got = 0;
    if (handle == INVALID_HANDLE_VALUE || count < 0) return 0;
    if (!::ReadFile(handle, buffer, static_cast<DWORD>(count), &got, nullptr)) return 0;
    return static_cast<int>(got);
}

int DiskHostFile::seek(int offset, int origin) {
    if (handle == INVALID_HANDLE_VALUE) return 0;
    ::SetFilePointer(handle, offset, nullptr, origin == 0 ? FILE_BEGIN : FILE_CURRENT);
    return 0;
}

// Needs no open handle. Without a given length only the low 32 bits are reported, so a file of 5
// GiB answers 1 GiB.
std::uint32_t DiskHostFile::length() {
    if (lengthGiven) return lengthValue;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(pathText.c_str(), GetFileExInfoStandard, &data)) return 0;
    return data.nFileSizeLow;
}

void LoadedDll::setPath(std::string dllPath) { configuredDllPath() = std::move(dllPath); }

LoadedDll& LoadedDll::instance() {
    static LoadedDll dll;
    return dll;
}

LoadedDll::LoadedDll() {
    path = configuredDllPath();
    if (path.empty()) {
        // Beside the test program.
        char self[MAX_PATH + 1];
        const DWORD n = ::GetModuleFileNameA(nullptr, self, sizeof self);
        std::string exe(self, n);
        // The + 1 keeps the separator; with none found, npos + 1 wraps to 0 and the bare DLL name
        // remains.
        path = exe.substr(0, exe.find_last_of("\\/") + 1) + "geospot-reader.dll";
    }
    module = ::LoadLibraryA(path.c_str());
    if (module == nullptr) throw std::runtime_error(lastErrorText("LoadLibraryA", path));
    // GetProcAddress hands back a FARPROC; the exports' own types are known.
    identify = reinterpret_cast<ModuleIdentifyFn>(reinterpret_cast<void*>(::GetProcAddress(module, kModuleIdentifySymbol)));
    newAnalyzer = reinterpret_cast<NewRastrelFileAnalyzerFn>(
        reinterpret_cast<void*>(::GetProcAddress(module, kNewRastrelFileAnalyzerSymbol)));
    if (identify == nullptr || newAnalyzer == nullptr) throw std::runtime_error("an export is missing from " + path);
}

LoadedDll::~LoadedDll() {
    if (module != nullptr) ::FreeLibrary(module);
}

// Asks for write access without sharing, so it fails while another handle to the file is open.
// Success empties the file; a missing file also gives false.
bool truncatesWhenUnheld(const std::string& path) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

std::string forwardSlashes(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

// Values wrap after 255: four bytes from 254 are 254, 255, 0, 1.
std::vector<std::uint8_t> sequenceBytes(std::size_t count, std::uint8_t first) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

} // namespace wintest
