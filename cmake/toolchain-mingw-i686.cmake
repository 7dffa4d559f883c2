# Cross build for 32-bit Windows with Debian's MinGW-w64 toolchain:
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(GEOSPOT_MINGW_PREFIX i686-w64-mingw32)
# The Win32-threads flavour: its run-time needs no pthread DLL.
find_program(GEOSPOT_MINGW_GCC NAMES ${GEOSPOT_MINGW_PREFIX}-gcc-win32 ${GEOSPOT_MINGW_PREFIX}-gcc REQUIRED)
find_program(GEOSPOT_MINGW_GXX NAMES ${GEOSPOT_MINGW_PREFIX}-g++-win32 ${GEOSPOT_MINGW_PREFIX}-g++ REQUIRED)
set(CMAKE_C_COMPILER ${GEOSPOT_MINGW_GCC})
set(CMAKE_CXX_COMPILER ${GEOSPOT_MINGW_GXX})
set(CMAKE_RC_COMPILER ${GEOSPOT_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${GEOSPOT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2 arithmetic rounds every step to a 64-bit real, as on x86-64; the x87
# unit would keep 80 bits between steps and give other resolutions.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# The C++ library is linked in. The unwinder stays shared
# (libgcc_s_dw2-1.dll, copied beside the DLL): an exception thrown by the host
# in a HostFile operation must unwind through the module's frames back to the
# host, and with DWARF-2 unwinding on i686 that works only when both modules
# register their frames with one unwinder.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++")
