# The Windows layer and the DLL (mingw-w64 builds). The win32 build makes the shipped 32-bit
# DLL; the win64 build makes the same sources as a 64-bit DLL that a 64-bit test installer loads
# under wine.

set(QUILLARBY_SKIN_PICTURE "${CMAKE_CURRENT_SOURCE_DIR}/data/brand_mark.png")
configure_file(src/windows/skin.rc.in "${CMAKE_CURRENT_BINARY_DIR}/skin.rc" @ONLY)

add_library(QuillarbySkin SHARED
  src/windows/brand_mark.cpp
  src/windows/button_skin.cpp
  src/windows/exports.cpp
  src/windows/skin_globals.cpp
  src/windows/skin_window.cpp
  src/windows/volume_queries.cpp
  src/windows/skin.def
  "${CMAKE_CURRENT_BINARY_DIR}/skin.rc"
)
set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/skin.rc" PROPERTIES
  OBJECT_DEPENDS "${QUILLARBY_SKIN_PICTURE}")
set_target_properties(QuillarbySkin PROPERTIES PREFIX "" OUTPUT_NAME QuillarbySkin)
target_include_directories(QuillarbySkin PRIVATE src/windows)
target_compile_definitions(QuillarbySkin PRIVATE UNICODE _UNICODE _WIN32_WINNT=0x0A00
  WINVER=0x0A00)
target_link_libraries(QuillarbySkin PRIVATE quillarby_skin_core gdiplus comctl32 shlwapi gdi32
  user32 ole32)
target_link_options(QuillarbySkin PRIVATE -Wl,--kill-at)
quillarby_warnings(QuillarbySkin)

# The export table must name the eleven entry points undecorated.
find_program(QUILLARBY_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(QUILLARBY_SKIN_PE_FORMAT pei-x86-64)
else()
  set(QUILLARBY_SKIN_PE_FORMAT pei-i386)
endif()
add_test(NAME skin_export_table
  COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tests/check_exports.sh" "${QUILLARBY_OBJDUMP}"
          "$<TARGET_FILE:QuillarbySkin>" ${QUILLARBY_SKIN_PE_FORMAT})

# The skin carries the compiler's runtime: no libgcc, libstdc++ or libwinpthread DLL (the
# x86-64 objdump reads the 32-bit build's PE32 file too).
add_test(NAME skin_runtime_imports
  COMMAND "${PROJECT_SOURCE_DIR}/scripts/check_runtime_imports.sh" "${QUILLARBY_OBJDUMP}"
          "$<TARGET_FILE:QuillarbySkin>")

# The 64-bit build runs a real installer that loads the skin, under wine and Xvfb.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  add_test(NAME skin_installer_pages
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tests/installer/run_installer_test.sh"
            "$<TARGET_FILE:QuillarbySkin>" "${CMAKE_CURRENT_BINARY_DIR}/installer_test"
            "${CMAKE_BINARY_DIR}/artifacts/installer_skin")
  set_tests_properties(skin_installer_pages PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
  quillarby_wine_test(skin_installer_pages)
endif()
