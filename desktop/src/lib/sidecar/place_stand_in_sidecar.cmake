# Copies the stand-in sidecar to DESTINATION when the built-in digest is its own: DIGEST (the
# setting) is empty or names the stand-in's digest. Otherwise a copy of the stand-in that an
# earlier build left at DESTINATION is removed (it would fail the integrity check at start-up);
# any other file there is left alone. Inputs: SIDECAR, DESTINATION, DIGEST.
file(SHA256 "${SIDECAR}" stand_in_digest)
string(TOLOWER "${DIGEST}" wanted_digest)
if(wanted_digest STREQUAL "" OR wanted_digest STREQUAL stand_in_digest)
  file(COPY_FILE "${SIDECAR}" "${DESTINATION}" ONLY_IF_DIFFERENT)
elseif(EXISTS "${DESTINATION}")
  file(SHA256 "${DESTINATION}" placed_digest)
  if(placed_digest STREQUAL stand_in_digest)
    file(REMOVE "${DESTINATION}")
  endif()
endif()
