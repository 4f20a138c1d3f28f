# The fuzz build (QUILLARBY_FUZZ=ON, preset "fuzz"): the parsers' libraries and one libFuzzer
# target per parser, built with clang and instrumented with AddressSanitizer and
# UndefinedBehaviorSanitizer. Each target is a CTest test that runs a fixed number of inputs from
# its seed corpus; scripts/fuzz.sh runs them for longer.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUILLARBY_FUZZ needs clang (libFuzzer): use the fuzz preset")
endif()

# Every library the targets link is instrumented for coverage and the sanitizers; a finding of
# UndefinedBehaviorSanitizer stops the run like a crash.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

set(QUILLARBY_FUZZ_RUNS_SCALE 1 CACHE STRING
    "Multiplies the number of inputs each fuzz target runs as a CTest test")
set(QUILLARBY_FUZZ_ARTIFACTS "${PROJECT_BINARY_DIR}/fuzz-artifacts")
file(MAKE_DIRECTORY "${QUILLARBY_FUZZ_ARTIFACTS}")
# One line per target for scripts/fuzz.sh: name, executable, seed corpus folder, maximum length.
set(QUILLARBY_FUZZ_LIST "${PROJECT_BINARY_DIR}/fuzz-targets.txt")
file(WRITE "${QUILLARBY_FUZZ_LIST}" "")

# quillarby_fuzz_target(NAME SOURCES src... LIBRARIES lib... CORPUS dir RUNS n [MAX_LEN bytes])
# A libFuzzer executable, and the CTest test fuzz_NAME that runs RUNS inputs (seed 1) starting
# from the files in CORPUS. The corpus folder is only read: new inputs go nowhere, crashing ones
# to the build folder's fuzz-artifacts.
function(quillarby_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CORPUS;RUNS;MAX_LEN" "SOURCES;LIBRARIES")
  if(NOT arg_MAX_LEN)
    set(arg_MAX_LEN 4096)
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} quillarby_fuzz_support)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/fuzz-bin")
  quillarby_warnings(${name})

  file(GLOB seeds CONFIGURE_DEPENDS "${arg_CORPUS}/*")
  if(NOT seeds)
    message(FATAL_ERROR "fuzz target ${name}: no seed inputs in ${arg_CORPUS}")
  endif()
  list(JOIN seeds "," seed_list)
  math(EXPR runs "${arg_RUNS} * ${QUILLARBY_FUZZ_RUNS_SCALE}")
  add_test(NAME fuzz_${name}
           COMMAND ${name} -seed=1 -runs=${runs} -max_len=${arg_MAX_LEN} -timeout=20
                   -print_final_stats=1 -seed_inputs=${seed_list}
                   -artifact_prefix=${QUILLARBY_FUZZ_ARTIFACTS}/${name}-)
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 300)
  file(APPEND "${QUILLARBY_FUZZ_LIST}"
       "${name} ${PROJECT_BINARY_DIR}/fuzz-bin/${name} ${arg_CORPUS} ${arg_MAX_LEN}\n")
endfunction()

# fuzz/fuzz_check.h, which every target includes.
add_library(quillarby_fuzz_support INTERFACE)
target_include_directories(quillarby_fuzz_support INTERFACE "${CMAKE_CURRENT_LIST_DIR}/../fuzz")
