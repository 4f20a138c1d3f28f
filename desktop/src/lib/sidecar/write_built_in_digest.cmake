# Writes the built-in digest source. Inputs: DIGEST (the setting, may be empty), SIDECAR (the
# built stand-in, when the setting is empty), TEMPLATE, OUTPUT.
if(NOT DIGEST STREQUAL "")
  set(QUILLARBY_SIDECAR_DIGEST "${DIGEST}")
elseif(DEFINED SIDECAR AND NOT SIDECAR STREQUAL "")
  file(SHA256 "${SIDECAR}" QUILLARBY_SIDECAR_DIGEST)
else()
  set(QUILLARBY_SIDECAR_DIGEST "")
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
# Newer than every input, also when the text came out the same, so the step is not run again.
file(TOUCH "${OUTPUT}")
