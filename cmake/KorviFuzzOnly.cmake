# The fuzz build (-DKORVI_FUZZ=ON, with clang): only the libFuzzer targets, each compiled
# from the sources it reads with the fuzzer's instrumentation; no GTK or WebKit needed.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KORVI_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++-16)")
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET libidn2)
find_package(nlohmann_json REQUIRED)
enable_testing()
foreach(dir tests/core/fuzz tests/shared-signin/fuzz tests/dorvan/fuzz)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endforeach()
