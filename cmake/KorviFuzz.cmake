# libFuzzer targets for the parsers that read outside input.
#
# korvi_fuzz_target(<name> SOURCES <files...> MAX_LEN <bytes> [INCLUDES <dirs...>]
#                   [LIBS <targets...>] [DICT <file>])
#
# Each target has its seed corpus committed in the folder's corpus/<name>/, and MAX_LEN is
# the longest input the code meets for real. With -DKORVI_FUZZ=ON (a clang build that holds
# nothing but these targets) each call makes an instrumented executable from the given
# sources and a test that runs it for KORVI_FUZZ_SECONDS from its seeds. In the ordinary
# build each call is a test that runs the same executable out of such a clang build kept
# under the build tree, which the test "fuzz.build" configures and builds first. While
# KORVI_FUZZ_TESTS is on, configuring without a clang that has libFuzzer fails, and a target
# that the clang build did not make fails its test.
#
# clang 16 has what libstdc++ 12's <expected> needs but still reports the older concepts
# level, which hides the whole header; the fuzz build states the level it has.

set(KORVI_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz target runs in the test suite")
option(KORVI_FUZZ_TESTS "Build the fuzz targets with clang and run them in the test suite" ON)

if(NOT KORVI_FUZZ)
  find_program(KORVI_FUZZ_CXX NAMES clang++-16 clang++-17 clang++-18 clang++-19 clang++
               DOC "clang++ (16 or later) for the libFuzzer build")
  set(KORVI_FUZZ_AVAILABLE OFF)
  if(KORVI_FUZZ_CXX)
    execute_process(COMMAND ${KORVI_FUZZ_CXX} -dumpversion OUTPUT_VARIABLE fuzz_cxx_version
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(KORVI_FUZZ_CXX AND fuzz_cxx_version VERSION_GREATER_EQUAL 16)
    execute_process(COMMAND ${KORVI_FUZZ_CXX} -print-file-name=libclang_rt.fuzzer-x86_64.a
                    OUTPUT_VARIABLE fuzzer_runtime OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
    if(IS_ABSOLUTE "${fuzzer_runtime}" AND EXISTS "${fuzzer_runtime}")
      set(KORVI_FUZZ_AVAILABLE ON)
    endif()
  endif()
  if(KORVI_FUZZ_TESTS AND KORVI_BUILD_TESTS AND NOT KORVI_SANITIZE AND NOT KORVI_FUZZ_AVAILABLE)
    message(FATAL_ERROR "fuzz tests: no clang++ 16 or later with libFuzzer found "
            "(scripts/install-deps.sh installs clang-16); -DKORVI_FUZZ_TESTS=OFF leaves them out")
  endif()
  set(KORVI_FUZZ_BUILD_DIR ${CMAKE_BINARY_DIR}/fuzz-clang)
endif()

function(korvi_fuzz_target name)
  cmake_parse_arguments(ARG "" "MAX_LEN;DICT" "SOURCES;INCLUDES;LIBS" ${ARGN})
  if(NOT ARG_MAX_LEN)
    message(FATAL_ERROR "korvi_fuzz_target(${name}): MAX_LEN is required")
  endif()
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(NOT IS_DIRECTORY ${seeds})
    message(FATAL_ERROR "korvi_fuzz_target(${name}): no seed corpus in ${seeds}")
  endif()
  # New inputs go to a folder of the build tree, never into the committed seeds; so do the
  # inputs of a failure (named crash-*, leak-*, timeout-* in the test's folder).
  set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}-found)
  set(run_in_fresh_folder ${CMAKE_COMMAND} -DFOUND=${found} -P
      ${CMAKE_SOURCE_DIR}/cmake/KorviFuzzRun.cmake --)
  set(run_args -max_total_time=${KORVI_FUZZ_SECONDS} -max_len=${ARG_MAX_LEN} -seed=1
      -timeout=30 -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}-)
  if(ARG_DICT)
    list(APPEND run_args -dict=${ARG_DICT})
  endif()
  list(APPEND run_args ${found} ${seeds})

  if(KORVI_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined
                           -fno-sanitize-recover=undefined -Wno-macro-redefined
                           -D__cpp_concepts=202002L)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    add_test(NAME fuzz.${name} COMMAND ${run_in_fresh_folder} $<TARGET_FILE:${name}> ${run_args})
    return()
  endif()
  # The sanitizer tree leaves them to the main tree: they carry the same sanitizers.
  if(NOT KORVI_FUZZ_TESTS OR NOT KORVI_BUILD_TESTS OR KORVI_SANITIZE)
    return()
  endif()

  get_property(registered GLOBAL PROPERTY KORVI_FUZZ_BUILD_REGISTERED)
  if(NOT registered)
    set_property(GLOBAL PROPERTY KORVI_FUZZ_BUILD_REGISTERED ON)
    add_test(NAME fuzz.build COMMAND ${CMAKE_COMMAND}
      -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBUILD_DIR=${KORVI_FUZZ_BUILD_DIR}
      -DCXX=${KORVI_FUZZ_CXX} -DGENERATOR=${CMAKE_GENERATOR} -DWERROR=${KORVI_WERROR}
      -P ${CMAKE_SOURCE_DIR}/cmake/KorviFuzzBuild.cmake)
    set_tests_properties(fuzz.build PROPERTIES FIXTURES_SETUP korvi_fuzz_build TIMEOUT 900
                         PROCESSORS 4)
  endif()
  file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  add_test(NAME fuzz.${name}
           COMMAND ${run_in_fresh_folder} ${KORVI_FUZZ_BUILD_DIR}/${folder}/${name} ${run_args})
  set_tests_properties(fuzz.${name} PROPERTIES FIXTURES_REQUIRED korvi_fuzz_build TIMEOUT 600)
endfunction()
