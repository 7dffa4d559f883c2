// The KERNEL32.dll and VERSION.dll functions of the Windows test hosts,
// declared by hand (tests/windows/imports lists them).
#pragma once

#include "platform/win32/Win32Api.h"

extern "C" {

typedef unsigned int UINT;
typedef void* HMODULE;
// Marks the functions as imported from a DLL, so calls go through the import table. It is
// undefined again below to stay out of the including files.
#define HOST_IMPORT __declspec(dllimport)

// GetFileAttributesExA fills this through an untyped pointer, so order and widths must match the
// system's layout. Each FILETIME is two DWORDs, which keeps the struct at 36 bytes without
// padding.
struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    DWORD ftCreationTime[2];
    DWORD ftLastAccessTime[2];
    DWORD ftLastWriteTime[2];
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};

// VerQueryValueA answers the root block with a pointer to this layout inside the caller's version
// data, so that buffer must outlive its use.
struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// With __stdcall the callee clears the stack, and the 32-bit symbol name carries the argument
// bytes, so each parameter list must match the system's exactly.
HOST_IMPORT HMODULE __stdcall LoadLibraryA(LPCSTR name);
HOST_IMPORT void* __stdcall GetProcAddress(HMODULE module, LPCSTR name);
HOST_IMPORT BOOL __stdcall FreeLibrary(HMODULE module);
HOST_IMPORT DWORD __stdcall GetModuleFileNameA(HMODULE module, char* name, DWORD size);
HOST_IMPORT BOOL __stdcall WriteFile(HANDLE file, const void* data, DWORD size, DWORD* written, void* overlapped);
HOST_IMPORT BOOL __stdcall ReadFile(HANDLE file, void* data, DWORD size, DWORD* got, void* overlapped);
// With a null high, distance is a signed 32-bit offset; SetFilePointerEx takes 64 bits.
HOST_IMPORT DWORD __stdcall SetFilePointer(HANDLE file, long distance, long* high, DWORD method);
HOST_IMPORT BOOL __stdcall SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* position,
                                            DWORD method);
HOST_IMPORT BOOL __stdcall SetEndOfFile(HANDLE file);
HOST_IMPORT BOOL __stdcall DeleteFileA(LPCSTR name);
HOST_IMPORT BOOL __stdcall CreateDirectoryA(LPCSTR name, void* security);
HOST_IMPORT BOOL __stdcall RemoveDirectoryA(LPCSTR name);
HOST_IMPORT DWORD __stdcall GetTempPathA(DWORD size, char* buffer);
HOST_IMPORT DWORD __stdcall GetCurrentProcessId();
HOST_IMPORT DWORD __stdcall GetTickCount();
HOST_IMPORT DWORD __stdcall GetEnvironmentVariableA(LPCSTR name, char* buffer, DWORD size);
HOST_IMPORT BOOL __stdcall GetFileAttributesExA(LPCSTR name, int level, void* data);
HOST_IMPORT DWORD __stdcall GetCurrentDirectoryA(DWORD size, char* buffer);
HOST_IMPORT BOOL __stdcall SetCurrentDirectoryA(LPCSTR name);
HOST_IMPORT DWORD __stdcall GetFileVersionInfoSizeA(LPCSTR name, DWORD* ignored);
HOST_IMPORT BOOL __stdcall GetFileVersionInfoA(LPCSTR name, DWORD ignored, DWORD size, void* data);
HOST_IMPORT BOOL __stdcall VerQueryValueA(const void* block, LPCSTR key, void** value, UINT* length);

#undef HOST_IMPORT

} // extern "C"

// Typed as DWORD so the values pass to the calls without casts, and still constant, so MAX_PATH
// can size arrays.
enum : DWORD {
    MAX_PATH = 260,
    GENERIC_WRITE = 0x40000000UL,
    FILE_SHARE_READ = 1,
    CREATE_ALWAYS = 2,
    TRUNCATE_EXISTING = 5,
    FILE_BEGIN = 0,
    FILE_CURRENT = 1,
    PAGE_NOACCESS = 0x01,
    VFT_DLL = 2,
};
// Kept apart from the DWORD constants because GetFileAttributesExA above takes its level as an
// int.
inline constexpr int GetFileExInfoStandard = 0;
