# Run by `cmake --install`: says where the Python package went and whether
# the interpreter finds it there by itself (its own folders: under /usr, and
# /usr/local for Debian's) or only with PYTHONPATH. Given GEOSPOT_PYTHON_FOLDER
# (under the prefix, or absolute) and GEOSPOT_PYTHON.
cmake_policy(VERSION 3.20)  # install scripts run without the project's policies; this file has its own scope
set(folder "${GEOSPOT_PYTHON_FOLDER}")
if(NOT IS_ABSOLUTE "${folder}")
  set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
endif()
# -E: the folders the interpreter looks in by itself, whatever PYTHONPATH says now.
execute_process(COMMAND "${GEOSPOT_PYTHON}" -E -c "import sys; print(';'.join(sys.path))"
                OUTPUT_VARIABLE searched OUTPUT_STRIP_TRAILING_WHITESPACE)
set(staged "$ENV{DESTDIR}${folder}")
list(FIND searched "${folder}" at)
if(at EQUAL -1)
  message(STATUS "Python package geospot: in ${staged}; ${GEOSPOT_PYTHON} finds it only with PYTHONPATH=${staged}")
elseif("$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "Python package geospot: in ${folder}, where ${GEOSPOT_PYTHON} finds it")
else()
  message(STATUS "Python package geospot: in ${staged}, where ${GEOSPOT_PYTHON} finds it once it is in ${folder}")
endif()
