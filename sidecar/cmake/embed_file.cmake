# Writes a C++ source that builds the bytes of a file into the program, run at build time:
#   cmake -DINPUT=<file> -DOUTPUT=<source> -DNAMESPACE=<ns> -DFUNCTION=<name> -DHEADER=<include>
#         -P embed_file.cmake
# The source defines `std::string_view <NAMESPACE>::<FUNCTION>()`, declared in HEADER.
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Made at build time from ${INPUT}; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace ${NAMESPACE} {\n\n"
  "namespace {\nconstexpr unsigned char kBytes[] = {${bytes}};\n}\n\n"
  "std::string_view ${FUNCTION}() {\n"
  "    return {reinterpret_cast<const char*>(kBytes), sizeof(kBytes)};\n"
  "}\n\n"
  "} // namespace ${NAMESPACE}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
