// The msvcrt.dll functions of the Win32 backend beyond <cstring>'s, declared
// by hand (imports/msvcrt.def lists everything the module takes from msvcrt.dll).
#pragma once

#include <cstddef>
#include <cstring>

extern "C" {
void __cdecl _splitpath(const char* path, char* drive, char* directory, char* baseName, char* extension);
void __cdecl _makepath(char* path, const char* drive, const char* directory, const char* baseName,
                       const char* extension);
int __cdecl _strnicmp(const char* a, const char* b, size_t count);
int __cdecl _mbscmp(const unsigned char* a, const unsigned char* b);
void* __cdecl _aligned_malloc(size_t size, size_t alignment);
void __cdecl _aligned_free(void* block);
}
