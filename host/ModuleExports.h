// The module's two exports, for a host that links against it or resolves
// them by name (dlopen/dlsym, LoadLibrary/GetProcAddress).
#pragma once

#include "FileAnalyzer.h"
#include "FileReader.h"
#include "HostFile.h"

#if defined(_WIN32)
#  if defined(GEOSPOT_BUILDING_MODULE)
#    define GEOSPOT_EXPORT __declspec(dllexport)
#  else
#    define GEOSPOT_EXPORT __declspec(dllimport)
#  endif
#  define GEOSPOT_CALL __cdecl
#else
#  define GEOSPOT_EXPORT __attribute__((visibility("default")))
#  define GEOSPOT_CALL
#endif

extern "C" {

// 0: the host service ("Rastrel Image File Service"); 1: the module's role
// ("Rastrel Image File Reader"); anything else: null. Static texts.
GEOSPOT_EXPORT const char* GEOSPOT_CALL moduleIdentify(int selector);

// A new analyzer owned by the caller, deleted through its virtual destructor;
// null when it cannot be allocated.
GEOSPOT_EXPORT FileAnalyzer* GEOSPOT_CALL newRastrelFileAnalyzer();

}

using ModuleIdentifyFn = const char* (GEOSPOT_CALL*)(int selector);
using NewRastrelFileAnalyzerFn = FileAnalyzer* (GEOSPOT_CALL*)();

inline constexpr const char kModuleIdentifySymbol[] = "moduleIdentify";
inline constexpr const char kNewRastrelFileAnalyzerSymbol[] = "newRastrelFileAnalyzer";
