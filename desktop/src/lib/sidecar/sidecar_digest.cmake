# The sidecar's built-in digest and the stand-in sidecar beside the program.
#
# QUILLARBY_SIDECAR_SHA256 names the digest of the sidecar a packager ships. Left empty, the
# digest is that of the stand-in sidecar built here. Either way the digest is written at build
# time, from the setting as it is now and the stand-in as it was last built, so it follows every
# change of either; nothing computed is kept from an earlier configuration.

# A static library `name` that defines built_in_sidecar_digest() (sidecar/built_in_digest.h) for
# the setting, or for the executable target `stand_in` when the setting is empty.
function(quillarby_add_built_in_digest name stand_in)
  set(scripts "${CMAKE_CURRENT_FUNCTION_LIST_DIR}")
  set(setting_file "${CMAKE_CURRENT_BINARY_DIR}/${name}.setting")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  # Rewritten only when the setting changes, so the digest is rewritten then and only then.
  file(CONFIGURE OUTPUT "${setting_file}" CONTENT "${QUILLARBY_SIDECAR_SHA256}")
  set(arguments "-DDIGEST=${QUILLARBY_SIDECAR_SHA256}")
  set(depends "${setting_file}" "${scripts}/built_in_digest.cpp.in"
              "${scripts}/write_built_in_digest.cmake")
  if(QUILLARBY_SIDECAR_SHA256 STREQUAL "" AND TARGET ${stand_in})
    list(APPEND arguments "-DSIDECAR=$<TARGET_FILE:${stand_in}>")
    list(APPEND depends ${stand_in})
  endif()
  add_custom_command(
    OUTPUT "${source}"
    COMMAND "${CMAKE_COMMAND}" ${arguments} "-DTEMPLATE=${scripts}/built_in_digest.cpp.in"
            "-DOUTPUT=${source}" -P "${scripts}/write_built_in_digest.cmake"
    DEPENDS ${depends}
    COMMENT "Writing the built-in sidecar digest"
    VERBATIM)
  add_library(${name} STATIC "${source}")
  target_include_directories(${name} PUBLIC "${scripts}/..")
endfunction()

# Places the executable target `stand_in` beside `program` as "quillarby-sidecar" whenever the
# program is built, when the built-in digest is the stand-in's (the setting is empty or names the
# stand-in's digest); a copy of the stand-in left there by an earlier build goes otherwise.
function(quillarby_place_stand_in_sidecar program stand_in)
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DSIDECAR=$<TARGET_FILE:${stand_in}>"
            "-DDESTINATION=$<TARGET_FILE_DIR:${program}>/quillarby-sidecar"
            "-DDIGEST=${QUILLARBY_SIDECAR_SHA256}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/place_stand_in_sidecar.cmake"
    VERBATIM)
  add_dependencies(${program} ${stand_in})
endfunction()
