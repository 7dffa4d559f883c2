// What the Windows test hosts take from msvcrt.dll, declared by hand: they
// are built as the module is, without C or C++ library headers.
#pragma once

#include <cstddef>
#include <cstring>

extern "C" {
int __cdecl printf(const char* format, ...);
int __cdecl sprintf(char* out, const char* format, ...);
int __cdecl sscanf(const char* text, const char* format, ...);
int __cdecl fflush(void* stream);
long __cdecl strtol(const char* text, char** end, int base);
double __cdecl strtod(const char* text, char** end);
}
