# Writes the built-in digest source from the built sidecar file.
# Inputs: SIDECAR (the built sidecar executable), TEMPLATE, OUTPUT.
file(SHA256 "${SIDECAR}" QUILLARBY_SIDECAR_DIGEST)
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
