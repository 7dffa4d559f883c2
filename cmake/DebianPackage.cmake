# `cpack -G DEB` in the build folder: one package with the module, geospot,
# the host headers, the CMake and pkg-config package files, the manual and
# the documents Debian asks of every package (copyright, changelog.gz).
# Its dependencies are what dpkg-shlibdeps finds the installed programs and
# the module linked against, so new libraries need no edit here.

# Who answers for the package and where the project lives: the package's
# Maintainer and Homepage, the copyright file's Upstream-Contact and Source,
# and the changelog's signature all come from these two.
set(GEOSPOT_MAINTAINER "GeoSPOT Reader Project <geospot-reader@example.org>" CACHE STRING
    "The package's maintainer, as Name <address>")
set(GEOSPOT_HOMEPAGE "https://geospot-reader.example.org/" CACHE STRING "The project's home page")

# The documents, gzipped as Debian keeps them (-n: no name or time inside, so
# that the same sources give the same package).
if(NOT WIN32)
  set(doc_dir ${PROJECT_BINARY_DIR}/doc)
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in changelog_top LIMIT_COUNT 1)
  if(NOT changelog_top MATCHES "^geospot \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "cmake/debian/changelog.in does not begin with version ${PROJECT_VERSION}: ${changelog_top}")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${doc_dir}/copyright @ONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${doc_dir}/changelog @ONLY)
  # A document gzipped into doc_dir under its own name and .gz, and listed in gzipped.
  function(gzip_document source)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${doc_dir}/${name}.gz COMMAND sh -c "gzip -9nc \"$0\" >\"$1\"" ${source} ${doc_dir}/${name}.gz
                       DEPENDS ${source} VERBATIM)
    set(gzipped ${gzipped} ${doc_dir}/${name}.gz PARENT_SCOPE)
  endfunction()
  set(gzipped "")
  gzip_document(${doc_dir}/changelog)
  if(TARGET geospot)
    gzip_document(${PROJECT_SOURCE_DIR}/docs/geospot.1)
    install(FILES ${doc_dir}/geospot.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  add_custom_target(geospot_documents ALL DEPENDS ${gzipped})
  install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/geospot)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME geospot)
endif()

set(CPACK_PACKAGE_NAME geospot)
set(CPACK_PACKAGE_VENDOR "GeoSPOT Reader Project")
set(CPACK_PACKAGE_CONTACT "${GEOSPOT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GEOSPOT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GEOSPOT_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader module for GeoSPOT raster images, with a command and host headers")
# Debian wraps nothing: the lines are kept under 80 columns here.
set(CPACK_PACKAGE_DESCRIPTION "A loadable module that recognises GeoSPOT raster images and delivers their
rows to an image file service; geospot, a host that inspects, converts and
checksums them; and what a host developer builds against: the headers, the
CMake package geospot and pkg-config geospot.")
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
