# Cross build of the 32-bit Windows DLL in the Microsoft C++ ABI, on Linux,
# with LLVM's clang-cl and lld-link and no Microsoft SDK:
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-clang-cl-i686.cmake
# Nothing of a C or C++ library is used at build time: the platform layer
# declares what it needs of KERNEL32.dll and msvcrt.dll, and import
# libraries are made from the .def files beside it (cmake/WindowsModule.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)

# Debian names the tools with their version; take the plain name if there is one.
set(GEOSPOT_LLVM_SUFFIXES "" -16 -15 -14)
function(geospot_find_llvm_tool var)
  set(names)
  foreach(name ${ARGN})
    foreach(suffix ${GEOSPOT_LLVM_SUFFIXES})
      list(APPEND names ${name}${suffix})
    endforeach()
  endforeach()
  find_program(${var} NAMES ${names} REQUIRED)
endfunction()
geospot_find_llvm_tool(GEOSPOT_CLANG_CL clang-cl)
geospot_find_llvm_tool(GEOSPOT_LLD_LINK lld-link)
geospot_find_llvm_tool(GEOSPOT_LLVM_RC llvm-rc)
geospot_find_llvm_tool(GEOSPOT_LLVM_DLLTOOL llvm-dlltool)
geospot_find_llvm_tool(GEOSPOT_LLVM_LIB llvm-lib)

set(CMAKE_C_COMPILER ${GEOSPOT_CLANG_CL})
set(CMAKE_CXX_COMPILER ${GEOSPOT_CLANG_CL})
set(CMAKE_LINKER ${GEOSPOT_LLD_LINK})
set(CMAKE_AR ${GEOSPOT_LLVM_LIB})
set(CMAKE_RC_COMPILER ${GEOSPOT_LLVM_RC})
# No manifest: a DLL that names no side-by-side assemblies needs none.
set(CMAKE_MT "")
# No C runtime to link CMake's test programs against before our own runtime
# pieces exist: the compilers are taken as working and the pointer size,
# which CMake would find by such a program, is given.
set(CMAKE_C_COMPILER_WORKS TRUE)
set(CMAKE_CXX_COMPILER_WORKS TRUE)
set(CMAKE_C_SIZEOF_DATA_PTR 4)
set(CMAKE_CXX_SIZEOF_DATA_PTR 4)
set(CMAKE_MSVC_RUNTIME_LIBRARY "")

# 32-bit code with SSE2 arithmetic (clang-cl's default processor has none;
# SSE2 rounds every step to a 64-bit real, as on x86-64), C++ exceptions
# only (/EHsc), no stack cookies (/GS-: no runtime to check them), no
# default-library requests in the objects (/Zl), static locals without the
# runtime's thread-safe guards, and no hosted headers: the compiler's own
# <stdint.h>, <stddef.h> and intrinsics serve as they are.
#
# -no-stack-coloring: LLVM 14 lets a catch's object share a stack slot with a
# local of the try block, and the runtime stores the caught pointer there
# before it unwinds that block; the local's destructor then overwrites it
# (a caught CFileException* read back as the closed file's -1 handle).
set(GEOSPOT_CL_FLAGS "-m32 /arch:SSE2 /EHsc /GS- /Zl /Zc:threadSafeInit- /clang:-ffreestanding /X -mllvm -no-stack-coloring")
set(CMAKE_C_FLAGS_INIT "${GEOSPOT_CL_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${GEOSPOT_CL_FLAGS}")
set(CMAKE_C_FLAGS_RELEASE_INIT "/O2 /DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "/O2 /DNDEBUG")
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "No default libraries: the import libraries are made from .def files")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "No default libraries: the import libraries are made from .def files")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "/MACHINE:X86 /NODEFAULTLIB /MANIFEST:NO")
set(CMAKE_EXE_LINKER_FLAGS_INIT "/MACHINE:X86 /NODEFAULTLIB /MANIFEST:NO")
