/*
 * Gives the test cases real Windows resources: temporary folders and files, a host file read
 * through a kernel handle, and the loaded DLL. Setup steps that fail throw FixtureError, mostly
 * through fixtureFailed with the path and the system's error code. DiskHostFile instead answers
 * open, read and length with a failure code or 0, because it is called through the HostFile
 * interface.
 */
#include "support/Fixtures.h"

#include "host/HostCodes.h"

namespace wintest {

namespace {

[[noreturn]] void fixtureFailed(const char* what, const Text& path) {
    throw FixtureError{Text(what) + " " + path + ": error " + Text::number(static_cast<long long>(::GetLastError()))};
}

// Closes h itself before throwing, so callers close it only on success.
void writeAll(HANDLE h, const void* data, std::size_t size, const Text& path) {
    const auto* p = static_cast<const char*>(data);
    while (size != 0) {
        DWORD written = 0;
        // At most 1 MiB goes out per call: 2.5 MiB is written as 0x100000, 0x100000 and 0x80000
        // bytes.
        const DWORD chunk = size > 0x100000 ? 0x100000 : static_cast<DWORD>(size);
        // A successful call that wrote nothing counts as a failure, since size would not shrink
        // and the loop would never end.
        if (!::WriteFile(h, p, chunk, &written, nullptr) || written == 0) {
            ::CloseHandle(h);
            fixtureFailed("WriteFile", path);
        }
        p += written;
        size -= written;
    }
}

HANDLE createForWriting(const Text& path) {
    // Share mode 0 keeps others from opening the file until the handle is closed; an existing file
    // of that name is replaced.
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) fixtureFailed("CreateFileA", path);
    return h;
}

Text& configuredDllPath() {
    static Text path;
    return path;
}

} // namespace

TempFolder::TempFolder() {
    char base[MAX_PATH + 1];
    const DWORD n = ::GetTempPathA(sizeof base, base);
    // A result above MAX_PATH is the size the call would have needed, not a length written to
    // base.
    if (n == 0 || n > MAX_PATH) fixtureFailed("GetTempPathA", "");
    for (unsigned attempt = 0;; ++attempt) {
        // Process id and tick count separate concurrent runs; the attempt number separates folders
        // made within the same tick.
        Text candidate = Text(base) + "geospot-" + Text::number(::GetCurrentProcessId()) + "-" +
                         Text::number(::GetTickCount()) + "-" + Text::number(attempt);
        if (::CreateDirectoryA(candidate.c_str(), nullptr)) {
            root = candidate + "\\";
            return;
        }
        // Attempts 0 to 101 are tried before giving up, so an unwritable temporary path ends in an
        // error and not in an endless loop.
        if (attempt > 100) fixtureFailed("CreateDirectoryA", candidate);
    }
}

TempFolder::~TempFolder() {
    // Files go first because RemoveDirectoryA removes only empty folders. Folders then go in
    // reverse order of creation, so a nested one is gone before its parent.
    for (std::size_t i = files.size(); i != 0; --i) ::DeleteFileA(files[i - 1].c_str());
    for (std::size_t i = folders.size(); i != 0; --i) ::RemoveDirectoryA(folders[i - 1].c_str());
    ::RemoveDirectoryA(root.c_str());
}

Text TempFolder::write(const Text& name, const Text& bytes) {
    const Text full = root + name;
    HANDLE h = createForWriting(full);
    // Recorded before writing, so the destructor also deletes a file whose write failed halfway.
    files.push_back(full);
    writeAll(h, bytes.data(), bytes.size(), full);
    ::CloseHandle(h);
    return full;
}

Text TempFolder::makeFolder(const Text& name) {
    const Text full = root + name;
    if (!::CreateDirectoryA(full.c_str(), nullptr)) fixtureFailed("CreateDirectoryA", full);
    folders.push_back(full);
    return full + "\\";
}

Text TempFolder::writeSparse(const Text& name, const Text& text, std::uint64_t logicalSize) {
    const Text full = root + name;
    HANDLE h = createForWriting(full);
    files.push_back(full);
    writeAll(h, text.data(), text.size(), full);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<long long>(logicalSize);
    // Moving the pointer past the end and setting the end there extends the file without writing
    // the bytes between. A logicalSize below text.size() would cut the text instead.
    if (!::SetFilePointerEx(h, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(h)) {
        ::CloseHandle(h);
        fixtureFailed("SetEndOfFile", full);
    }
    ::CloseHandle(h);
    return full;
}

DiskHostFile::~DiskHostFile() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
}

int DiskHostFile::open(int mode) {
    lastOpenMode = mode;
    // Opening again keeps the same handle and its current position; nothing is rewound.
    if (handle != INVALID_HANDLE_VALUE) return host_codes::succeeded;
    handle = ::CreateFileA(pathText.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle != INVALID_HANDLE_VALUE ? host_codes::succeeded : host_codes::failed;
}

int DiskHostFile::read(void* buffer, int count) {
    DWORD got = 0;
    // A negative count would become a huge DWORD in the cast below. The result 0 stands for an
    // error as well as for the end of the file.
    if (handle == INVALID_HANDLE_VALUE || count < 0) return 0;
    if (!::ReadFile(handle, buffer, static_cast<DWORD>(count), &got, nullptr)) return 0;
    return static_cast<int>(got);
}

int DiskHostFile::seek(int offset, int origin) {
    if (handle == INVALID_HANDLE_VALUE) return 0;
    ::SetFilePointer(handle, offset, nullptr, origin == host_codes::fromStart ? FILE_BEGIN : FILE_CURRENT);
    return 0;
}

// Asks by path and not by handle, so it needs no open. Only the low 32 bits fit the result: a file
// of 5 GiB answers 1073741824.
std::uint32_t DiskHostFile::length() {
    if (lengthGiven) return lengthValue;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(pathText.c_str(), GetFileExInfoStandard, &data)) return 0;
    return data.nFileSizeLow;
}

// Takes effect only before the first successful instance() call, because the constructor reads the
// path once.
void LoadedDll::setPath(Text dllPath) { configuredDllPath() = static_cast<Text&&>(dllPath); }

// Loads the DLL on the first call and keeps it until the program exits. If the constructor throws,
// the next call tries again.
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
        const Text exe(self, n);
        // Keeps the separator and replaces what follows: C:\t\tests.exe gives
        // C:\t\geospot-reader.dll.
        path = exe.substr(0, exe.findLastOf("\\/") + 1) + "geospot-reader.dll";
    }
    module = ::LoadLibraryA(path.c_str());
    if (module == nullptr) fixtureFailed("LoadLibraryA", path);
    // GetProcAddress hands back an untyped address; the exports' own types are known.
    identify = reinterpret_cast<ModuleIdentifyFn>(::GetProcAddress(module, kModuleIdentifySymbol));
    newAnalyzer = reinterpret_cast<NewRastrelFileAnalyzerFn>(::GetProcAddress(module, kNewRastrelFileAnalyzerSymbol));
    if (identify == nullptr || newAnalyzer == nullptr) throw FixtureError{"an export is missing from " + path};
}

LoadedDll::~LoadedDll() {
    if (module != nullptr) ::FreeLibrary(module);
}

// Also false when the file does not exist, as TRUNCATE_EXISTING never creates one.
bool truncatesWhenUnheld(const Text& path) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

Text forwardSlashes(Text path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

Text readWholeFile(const Text& path) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE) fixtureFailed("CreateFileA", path);
    Text content;
    char chunk[4096];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(h, chunk, sizeof chunk, &got, nullptr)) {
            ::CloseHandle(h);
            fixtureFailed("ReadFile", path);
        }
        // A successful read of 0 bytes marks the end of the file.
        if (got == 0) break;
        // The explicit length keeps zero bytes, which pixel rows may contain.
        content += Text(chunk, got);
    }
    ::CloseHandle(h);
    return content;
}

Text environment(const char* name) {
    char value[1024];
    const DWORD n = ::GetEnvironmentVariableA(name, value, sizeof value);
    // When the buffer is too small, n is the size needed. A value of 1024 characters or more
    // therefore reads as empty, like an unset one.
    return n == 0 || n >= sizeof value ? Text() : Text(value, n);
}

// Bytes count up from first and wrap after 255: with first 1, index 254 holds 255 and index 255
// holds 0.
Text sequenceBytes(std::size_t count, std::uint8_t first) {
    Text bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(first + i);
    return bytes;
}

} // namespace wintest
