# The built-in digest follows the digest setting and the stand-in through reconfigurations and
# rebuilds of one build folder, and the stand-in lies beside the program exactly when the digest
# is its own. Inputs: PROJECT (digest_build), SIDECAR_CMAKE (sidecar_digest.cmake), WORK (a
# scratch folder, removed at the end), GENERATOR, CXX.

set(build "${WORK}/build")
set(stand_in_source "${WORK}/stand_in.cpp")
set(placed "${build}/program/quillarby-sidecar")
set(packager_digest "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef")

function(fail message)
  file(REMOVE_RECURSE "${WORK}")
  message(FATAL_ERROR "${message}")
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT code EQUAL 0)
    fail("${ARGN} failed (${code}):\n${out}")
  endif()
endfunction()

function(write_stand_in text)
  file(WRITE "${stand_in_source}" "#include <cstdio>\nint main() { std::puts(\"${text}\"); }\n")
endfunction()

# Configures (again) with the digest setting `setting` and builds.
function(build_with setting)
  run("${CMAKE_COMMAND}" -S "${PROJECT}" -B "${build}" -G "${GENERATOR}"
      "-DCMAKE_CXX_COMPILER=${CXX}" "-DQUILLARBY_SIDECAR_CMAKE=${SIDECAR_CMAKE}"
      "-DSTAND_IN_SOURCE=${stand_in_source}" "-DQUILLARBY_SIDECAR_SHA256=${setting}")
  run("${CMAKE_COMMAND}" --build "${build}")
endfunction()

# The program's digest is `expected`; the stand-in lies beside it when `placed_expected`.
function(expect step expected placed_expected)
  execute_process(COMMAND "${build}/program/print_digest" OUTPUT_VARIABLE digest
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE code)
  if(NOT code EQUAL 0 OR NOT digest STREQUAL expected)
    fail("${step}: the built-in digest is \"${digest}\", not \"${expected}\"")
  endif()
  if(placed_expected)
    if(NOT EXISTS "${placed}")
      fail("${step}: the stand-in is not beside the program")
    endif()
    file(SHA256 "${placed}" placed_digest)
    file(SHA256 "${build}/quillarby-sidecar" built_digest)
    if(NOT placed_digest STREQUAL built_digest)
      fail("${step}: the stand-in beside the program is an older build")
    endif()
    execute_process(COMMAND "${placed}" RESULT_VARIABLE code OUTPUT_QUIET)
    if(NOT code EQUAL 0)
      fail("${step}: the stand-in beside the program does not run (${code})")
    endif()
  elseif(EXISTS "${placed}")
    fail("${step}: the stand-in lies beside the program, which would refuse it")
  endif()
endfunction()

function(stand_in_digest out)
  file(SHA256 "${build}/quillarby-sidecar" digest)
  set(${out} "${digest}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
write_stand_in("first")

build_with("")
stand_in_digest(first)
expect("stand-in" "${first}" TRUE)

build_with("${packager_digest}")
expect("packager's digest" "${packager_digest}" FALSE)

build_with("")
expect("setting cleared" "${first}" TRUE)

write_stand_in("second")
run("${CMAKE_COMMAND}" --build "${build}")
stand_in_digest(second)
if(second STREQUAL first)
  fail("the changed stand-in built the same file")
endif()
expect("stand-in rebuilt" "${second}" TRUE)

string(TOUPPER "${second}" second_upper)
build_with("${second_upper}")
expect("setting names the stand-in" "${second_upper}" TRUE)

file(REMOVE_RECURSE "${WORK}")
