# What the module needs as a Windows DLL: its entry point and allocation
# functions, its version record, an export list that names exactly the two
# entry points, and the two system DLLs it imports from.
set(GEOSPOT_VERSION_RC ${PROJECT_BINARY_DIR}/geospot-reader-version.rc)
configure_file(${PROJECT_SOURCE_DIR}/plugin/version.rc.in ${GEOSPOT_VERSION_RC} @ONLY)
target_sources(geospot_module PRIVATE
  ${PROJECT_SOURCE_DIR}/platform/win32/runtime/DllEntry.cpp
  ${PROJECT_SOURCE_DIR}/platform/win32/runtime/OperatorNew.cpp
  ${GEOSPOT_VERSION_RC}
  ${PROJECT_SOURCE_DIR}/plugin/geospot-reader.def)
target_link_libraries(geospot_module PRIVATE geospot_win32_runtime geospot_import_kernel32 geospot_import_msvcrt)
target_link_options(geospot_module PRIVATE /ENTRY:DllMain)
