# Settings of the clang-cl Windows build that every target shares
# (cmake/toolchain-clang-cl-i686.cmake): the standard names the module uses,
# declared by the platform layer; the compiler's runtime pieces; and the
# import libraries, made from .def files that list only what is used.
if(NOT MSVC OR (DEFINED CMAKE_SIZEOF_VOID_P AND NOT CMAKE_SIZEOF_VOID_P EQUAL 4))
  message(FATAL_ERROR "The Windows build is the 32-bit clang-cl build: -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-clang-cl-i686.cmake")
endif()

enable_language(RC)
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/platform/win32/std)

# What the compiler's code calls and msvcrt.dll lacks, and the load
# configuration that makes the linker write the SafeSEH table.
add_library(geospot_win32_runtime STATIC
  ${PROJECT_SOURCE_DIR}/platform/win32/runtime/CompilerSupport.cpp
  ${PROJECT_SOURCE_DIR}/platform/win32/runtime/LoadConfig.cpp
  ${PROJECT_SOURCE_DIR}/platform/win32/runtime/StaticConstructors.cpp
)
target_include_directories(geospot_win32_runtime PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(geospot_win32_runtime PRIVATE geospot_warnings)

# geospot_import_library(NAME DEF): an INTERFACE target NAME that links the
# import library llvm-dlltool makes from DEF. -k: the stdcall names in DEF
# carry their @N, the names imported from the DLL do not.
function(geospot_import_library name def)
  get_filename_component(stem ${def} NAME_WE)
  set(lib ${PROJECT_BINARY_DIR}/imports/${name}.lib)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/imports
    COMMAND ${GEOSPOT_LLVM_DLLTOOL} -m i386 -k -d ${def} -l ${lib}
    DEPENDS ${def} VERBATIM)
  add_custom_target(${name}_lib DEPENDS ${lib})
  add_library(${name} INTERFACE)
  add_dependencies(${name} ${name}_lib)
  target_link_libraries(${name} INTERFACE ${lib})
endfunction()

geospot_import_library(geospot_import_kernel32 ${PROJECT_SOURCE_DIR}/platform/win32/imports/kernel32.def)
geospot_import_library(geospot_import_msvcrt ${PROJECT_SOURCE_DIR}/platform/win32/imports/msvcrt.def)
