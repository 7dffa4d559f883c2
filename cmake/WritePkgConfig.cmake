# Run at install time: writes geospot.pc for the prefix being installed to.
# Relative folders are given under ${prefix}, as pkg-config files do.
foreach(dir GEOSPOT_INCLUDE_DIR GEOSPOT_MODULE_DIR)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "\${prefix}/${${dir}}")
  endif()
endforeach()
configure_file("${GEOSPOT_PC_TEMPLATE}" "${GEOSPOT_PC_OUT}" @ONLY)
