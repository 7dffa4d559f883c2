// The Windows kernel functions the module calls, declared by hand: the DLL
// is built without any SDK headers, and these few declarations are all of
// KERNEL32.dll it needs (imports/kernel32.def lists the same functions).
#pragma once

extern "C" {

// Zero means failure for the functions below that return it; GetLastError then tells why.
typedef int BOOL;
typedef unsigned long DWORD;
typedef void* HANDLE;
typedef const char* LPCSTR;

// Both members overlay the same eight bytes, low half first as on x86: LowPart 0 with HighPart 1
// reads as a QuadPart of 4294967296.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        long HighPart;
    } u;
    long long QuadPart;
};

#define WIN32_IMPORT __declspec(dllimport)

// Reports failure as INVALID_HANDLE_VALUE, unlike CreateFileMappingA, which returns null; the two
// results need different tests.
WIN32_IMPORT HANDLE __stdcall CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, void* security,
                                          DWORD disposition, DWORD flags, HANDLE templateFile);
WIN32_IMPORT BOOL __stdcall CloseHandle(HANDLE handle);
WIN32_IMPORT DWORD __stdcall GetLastError();
WIN32_IMPORT DWORD __stdcall GetFileType(HANDLE file);
WIN32_IMPORT BOOL __stdcall GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
WIN32_IMPORT HANDLE __stdcall CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD sizeHigh,
                                                 DWORD sizeLow, LPCSTR name);
// The byte count is pointer-sized in the system's interface, so unsigned int fits 32-bit builds
// alone.
WIN32_IMPORT void* __stdcall MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                                           unsigned int bytes);
WIN32_IMPORT BOOL __stdcall UnmapViewOfFile(const void* view);
WIN32_IMPORT void* __stdcall VirtualAlloc(void* address, unsigned int bytes, DWORD allocationType, DWORD protect);
WIN32_IMPORT BOOL __stdcall VirtualFree(void* address, unsigned int bytes, DWORD freeType);

#undef WIN32_IMPORT

} // extern "C"

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(-1);

// The fixed underlying type keeps combined flags a DWORD: MEM_RESERVE | MEM_COMMIT gives 0x3000.
// PAGE_READWRITE and FILE_MAP_READ share the value 0x04 but belong to different parameters, a page
// protection and a view access.
enum : DWORD {
    GENERIC_READ = 0x80000000UL,
    OPEN_EXISTING = 3,
    FILE_ATTRIBUTE_NORMAL = 0x80,
    FILE_TYPE_DISK = 1,
    PAGE_READONLY = 0x02,
    PAGE_READWRITE = 0x04,
    FILE_MAP_READ = 0x04,
    MEM_COMMIT = 0x1000,
    MEM_RESERVE = 0x2000,
    MEM_RELEASE = 0x8000,
};

enum : DWORD {
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_NAME = 123,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_LOCK_VIOLATION = 33,
};
