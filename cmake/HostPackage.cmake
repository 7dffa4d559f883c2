# What a host developer installs to build against the module: the host
# headers as <geospot/...>, the CMake package (geospot::host, geospot::module)
# and geospot.pc. A host links nothing of the module; it loads it at run time,
# so both package files say where the module is.
include(CMakePackageConfigHelpers)

if(WIN32)
  set(GEOSPOT_MODULE_INSTALL_DIR ${CMAKE_INSTALL_BINDIR})
else()
  set(GEOSPOT_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/geospot)
endif()
if(IS_ABSOLUTE "${GEOSPOT_MODULE_INSTALL_DIR}")
  set(GEOSPOT_MODULE_INSTALL_FULL_DIR ${GEOSPOT_MODULE_INSTALL_DIR})
else()
  set(GEOSPOT_MODULE_INSTALL_FULL_DIR ${CMAKE_INSTALL_PREFIX}/${GEOSPOT_MODULE_INSTALL_DIR})
endif()
set(GEOSPOT_MODULE_FILE_NAME geospot-reader${CMAKE_SHARED_LIBRARY_SUFFIX})
set(GEOSPOT_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/geospot)
set(GEOSPOT_PKGCONFIG_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS geospot_module LIBRARY DESTINATION ${GEOSPOT_MODULE_INSTALL_DIR}
                               RUNTIME DESTINATION ${GEOSPOT_MODULE_INSTALL_DIR})
install(FILES ${GEOSPOT_HOST_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/geospot)

# geospot::host: the include folder above geospot/, wherever the package lands.
target_include_directories(geospot_host INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_target_properties(geospot_host PROPERTIES EXPORT_NAME host)
install(TARGETS geospot_host EXPORT geospotTargets)
install(EXPORT geospotTargets NAMESPACE geospot:: DESTINATION ${GEOSPOT_CMAKE_INSTALL_DIR})

# geospot::module is declared by the config file itself: an exported SHARED
# library would invite linking, and a host must only load the module.
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/geospotConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/geospotConfig.cmake
                              INSTALL_DESTINATION ${GEOSPOT_CMAKE_INSTALL_DIR}
                              PATH_VARS GEOSPOT_MODULE_INSTALL_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/geospotConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/geospotConfig.cmake ${PROJECT_BINARY_DIR}/geospotConfigVersion.cmake
        DESTINATION ${GEOSPOT_CMAKE_INSTALL_DIR})

# geospot.pc names the prefix the install actually goes to (`cmake --install
# --prefix`, or /usr when CPack stages a package), so it is written then.
set(GEOSPOT_PC_OUT ${PROJECT_BINARY_DIR}/pkgconfig/geospot.pc)
install(CODE "
  set(GEOSPOT_PC_TEMPLATE [[${CMAKE_CURRENT_LIST_DIR}/geospot.pc.in]])
  set(GEOSPOT_PC_OUT [[${GEOSPOT_PC_OUT}]])
  set(GEOSPOT_VERSION [[${PROJECT_VERSION}]])
  set(GEOSPOT_DESCRIPTION [[${PROJECT_DESCRIPTION}]])
  set(GEOSPOT_INCLUDE_DIR [[${CMAKE_INSTALL_INCLUDEDIR}]])
  set(GEOSPOT_MODULE_DIR [[${GEOSPOT_MODULE_INSTALL_DIR}]])
  set(GEOSPOT_MODULE_FILE_NAME [[${GEOSPOT_MODULE_FILE_NAME}]])
  include([[${CMAKE_CURRENT_LIST_DIR}/WritePkgConfig.cmake]])
")
install(FILES ${GEOSPOT_PC_OUT} DESTINATION ${GEOSPOT_PKGCONFIG_INSTALL_DIR})
