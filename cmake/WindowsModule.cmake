# What the module needs as a Windows DLL: its version record, an export list
# that names exactly the two entry points, and the shared unwinder beside it.
enable_language(RC)

set(GEOSPOT_VERSION_RC ${PROJECT_BINARY_DIR}/geospot-reader-version.rc)
configure_file(${PROJECT_SOURCE_DIR}/plugin/version.rc.in ${GEOSPOT_VERSION_RC} @ONLY)
target_sources(geospot_module PRIVATE ${GEOSPOT_VERSION_RC} ${PROJECT_SOURCE_DIR}/plugin/geospot-reader.def)
target_link_options(geospot_module PRIVATE -Wl,--no-undefined)

# libgcc_s_dw2-1.dll goes where the DLL goes, so that a host (and the test
# program) beside it finds it.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_dw2-1.dll
                OUTPUT_VARIABLE GEOSPOT_LIBGCC_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${GEOSPOT_LIBGCC_DLL}" OR NOT EXISTS "${GEOSPOT_LIBGCC_DLL}")
  message(FATAL_ERROR "libgcc_s_dw2-1.dll not found beside ${CMAKE_CXX_COMPILER}")
endif()
file(COPY ${GEOSPOT_LIBGCC_DLL} DESTINATION ${PROJECT_BINARY_DIR})
include(GNUInstallDirs)
install(FILES ${GEOSPOT_LIBGCC_DLL} DESTINATION ${CMAKE_INSTALL_BINDIR})
