# Shared CMake helpers.

# Warnings for our own targets.
function(quillarby_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
endfunction()

if(NOT WIN32)
  find_package(GTest QUIET)
  include(GoogleTest OPTIONAL)
endif()

# A GoogleTest executable registered with CTest (native builds only).
function(quillarby_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  quillarby_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# The wine loader that runs Windows test programs (see the mingw-w64 toolchain files).
set(QUILLARBY_WINE_RUN "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh" CACHE FILEPATH
    "Runs a Windows program under wine64 in the project's private prefix")
set(QUILLARBY_WINE_STOP "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-stop.sh" CACHE FILEPATH
    "Ends the wine server and programs of the project's private prefix")

# Tests that run wine require the fixture "wine": its cleanup ends the wine server that the
# wine runs keep alive between tests, so that a test run leaves nothing running.
function(quillarby_wine_test name)
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED wine)
endfunction()
