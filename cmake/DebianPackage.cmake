# `cpack -G DEB` in the build folder: one package with the module, geospot,
# the host headers, the CMake and pkg-config package files and the manual.
# Its dependencies are what dpkg-shlibdeps finds the installed programs and
# the module linked against, so new libraries need no edit here.
set(CPACK_PACKAGE_NAME geospot)
set(CPACK_PACKAGE_VENDOR "GeoSPOT reader developers")
set(CPACK_PACKAGE_CONTACT "GeoSPOT reader developers <geospot@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}, the geospot command and the host headers")
set(CPACK_PACKAGE_DESCRIPTION "A loadable module that recognises GeoSPOT raster images and delivers \
their rows to an image file service; geospot, a host that inspects, converts and checksums them; and \
what a host developer builds against: the headers, the CMake package geospot and pkg-config geospot.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY geospot)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Staged with DESTDIR under the build's own prefix (configure with /usr for
# Debian's layout), so that geospot.pc names the prefix the package installs to.
set(CPACK_SET_DESTDIR ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The Python package, when built, is for one interpreter version and needs
# numpy; the module and geospot do not, so Python is recommended, not required.
if(TARGET geospot_python)
  set(python_version ${GEOSPOT_PYTHON_VERSION_MAJOR}.${GEOSPOT_PYTHON_VERSION_MINOR})
  math(EXPR python_next_minor "${GEOSPOT_PYTHON_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
      "python3 (>= ${python_version}~), python3 (<< ${GEOSPOT_PYTHON_VERSION_MAJOR}.${python_next_minor}), python3-numpy")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-dask, python3-distributed")
endif()
include(CPack)
