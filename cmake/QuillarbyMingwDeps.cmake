# Libraries that Debian packages only for Linux, built for the mingw-w64 x64 build from Debian's
# own sources: GoogleTest (the sources that libgtest-dev ships) and the brotli decoder (the source
# package that scripts/fetch-brotli-source.sh unpacks, the Linux library's version).

set(QUILLARBY_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH
    "GoogleTest's sources (Debian's libgtest-dev)")
set(QUILLARBY_BROTLI_SOURCE "${CMAKE_SOURCE_DIR}/build/deps/brotli-source" CACHE PATH
    "Debian's brotli source package, unpacked by scripts/fetch-brotli-source.sh")

if(NOT EXISTS "${QUILLARBY_GOOGLETEST_SOURCE}/googletest/src/gtest-all.cc")
  message(FATAL_ERROR "GoogleTest's sources are missing from ${QUILLARBY_GOOGLETEST_SOURCE}: "
                      "run scripts/setup.sh")
endif()
if(NOT EXISTS "${QUILLARBY_BROTLI_SOURCE}/c/include/brotli/decode.h")
  message(FATAL_ERROR "brotli's sources are missing from ${QUILLARBY_BROTLI_SOURCE}: "
                      "run scripts/setup.sh (it runs scripts/fetch-brotli-source.sh)")
endif()

# GoogleTest and GoogleMock with their main; warnings of their sources are not ours.
set(gtest_root "${QUILLARBY_GOOGLETEST_SOURCE}/googletest")
set(gmock_root "${QUILLARBY_GOOGLETEST_SOURCE}/googlemock")
add_library(quillarby_mingw_gtest STATIC
  "${gtest_root}/src/gtest-all.cc" "${gmock_root}/src/gmock-all.cc"
  "${gtest_root}/src/gtest_main.cc")
target_include_directories(quillarby_mingw_gtest SYSTEM
  PUBLIC "${gtest_root}/include" "${gmock_root}/include"
  PRIVATE "${gtest_root}" "${gmock_root}")
target_link_libraries(quillarby_mingw_gtest PUBLIC Threads::Threads)

# The brotli decoder: its common and dec folders.
file(GLOB quillarby_brotli_common_sources "${QUILLARBY_BROTLI_SOURCE}/c/common/*.c")
file(GLOB quillarby_brotli_dec_sources "${QUILLARBY_BROTLI_SOURCE}/c/dec/*.c")
add_library(quillarby_mingw_brotlidec STATIC
  ${quillarby_brotli_common_sources} ${quillarby_brotli_dec_sources})
target_include_directories(quillarby_mingw_brotlidec SYSTEM
  PUBLIC "${QUILLARBY_BROTLI_SOURCE}/c/include")

# quillarby_wine_gtest(name sources...): a GoogleTest program run by CTest under wine64, one
# CTest test for the whole program (scripts/wine-test-run.sh: output through a file).
function(quillarby_wine_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE quillarby_mingw_gtest)
  target_compile_definitions(${name} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  quillarby_warnings(${name})
  add_test(NAME ${name}
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/wine-test-run.sh" "$<TARGET_FILE:${name}>")
  set_tests_properties(${name} PROPERTIES TIMEOUT 120)
  quillarby_wine_test(${name})
endfunction()
