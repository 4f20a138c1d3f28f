# Shared CMake helpers.

# Warnings for our own targets.
function(quillarby_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
endfunction()

# Precompiled headers of the heavy libraries, one per kind: the first target of a kind builds it,
# the others (whose compile flags match) reuse it. Native builds only: the mingw-w64 builds have
# none of these libraries in their few sources, and the fuzz build is small.
# (QUILLARBY_PCH, the switch, is in the top-level CMakeLists.txt.)
set(quillarby_pch_std <algorithm> <array> <filesystem> <functional> <map> <memory> <mutex>
    <optional> <stdexcept> <string> <string_view> <utility> <variant> <vector>)
set(quillarby_pch_beast <boost/asio/io_context.hpp> <boost/asio/ip/tcp.hpp>
    <boost/asio/steady_timer.hpp> <boost/asio/strand.hpp> <boost/beast/core.hpp>
    <boost/beast/http.hpp> <boost/beast/websocket.hpp>)
set(quillarby_pch_gtest <gtest/gtest.h> <gmock/gmock.h>)
set_property(GLOBAL PROPERTY QUILLARBY_PCH_HEADERS_json <nlohmann/json.hpp> ${quillarby_pch_std})
set_property(GLOBAL PROPERTY QUILLARBY_PCH_HEADERS_beast
             ${quillarby_pch_beast} <nlohmann/json.hpp> ${quillarby_pch_std})
set_property(GLOBAL PROPERTY QUILLARBY_PCH_HEADERS_gtest
             ${quillarby_pch_gtest} <nlohmann/json.hpp> ${quillarby_pch_std})
set_property(GLOBAL PROPERTY QUILLARBY_PCH_HEADERS_beast_gtest
             ${quillarby_pch_gtest} ${quillarby_pch_beast} <nlohmann/json.hpp> ${quillarby_pch_std})

# quillarby_precompiled_headers(target kind): kind is json, beast, gtest or beast_gtest (none:
# no precompiled header). A target whose flags differ from the kind's first target (another
# definition of a macro the headers read) cannot use it: GCC warns (-Winvalid-pch) and reads the
# headers as text.
function(quillarby_precompiled_headers target kind)
  if(NOT QUILLARBY_PCH OR CMAKE_CROSSCOMPILING OR QUILLARBY_FUZZ OR kind STREQUAL "none")
    return()
  endif()
  get_property(owner GLOBAL PROPERTY QUILLARBY_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    get_property(headers GLOBAL PROPERTY QUILLARBY_PCH_HEADERS_${kind})
    if(NOT headers)
      message(FATAL_ERROR "quillarby_precompiled_headers: unknown kind ${kind}")
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY QUILLARBY_PCH_OWNER_${kind} ${target})
  endif()
endfunction()

if(NOT WIN32)
  find_package(GTest QUIET)
  include(GoogleTest OPTIONAL)
endif()

# A GoogleTest executable registered with CTest (native builds only). Its precompiled headers
# are of kind QUILLARBY_GTEST_PCH_KIND (a folder may set it; gtest by default).
function(quillarby_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  quillarby_warnings(${name})
  if(NOT QUILLARBY_GTEST_PCH_KIND)
    set(QUILLARBY_GTEST_PCH_KIND gtest)
  endif()
  quillarby_precompiled_headers(${name} ${QUILLARBY_GTEST_PCH_KIND})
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
