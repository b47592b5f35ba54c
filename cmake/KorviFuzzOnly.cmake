# The fuzz build (-DKORVI_FUZZ=ON, with clang): only the libFuzzer targets, each compiled
# from the sources it reads with the fuzzer's instrumentation; no GTK or WebKit needed.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KORVI_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++-16)")
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET libidn2)
find_package(nlohmann_json REQUIRED)
find_package(simdjson REQUIRED)
enable_testing()
# Every tests/<area>/fuzz folder holds the targets of that area.
file(GLOB fuzz_folders LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*/fuzz)
foreach(dir ${fuzz_folders})
  add_subdirectory(${dir})
endforeach()
