# korvi_include_root(<target> <PUBLIC|INTERFACE> <prefix> [FILES <headers...>])
# Gives <target> an include root of its own that holds only <prefix>/: the current folder
# as a whole, or, with FILES, just those headers of it. Users write "<prefix>/<name>.hpp";
# a library sees the headers of what it links and nothing else, so an include across the
# layers (or of a toolkit it does not link) fails to compile.
function(korvi_include_root target scope prefix)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  file(REMOVE_RECURSE ${root})
  if(ARG_FILES)
    file(MAKE_DIRECTORY ${root}/${prefix})
    foreach(header ${ARG_FILES})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${prefix}/${header} SYMBOLIC)
    endforeach()
  else()
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${prefix} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# korvi_library(<name> [DEPS <targets...>] [EXCLUDE <sources...>] [HEADERS <headers...>])
# A static library from every .cpp in the current folder (a folder without sources is an
# error). Its include root holds the folder under its own name (so headers read
# "core/url.hpp"), or only HEADERS of it when other targets of the folder own the rest.
function(korvi_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;HEADERS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "korvi_library(${name}): no sources in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  add_library(${name} STATIC ${sources})
  get_filename_component(prefix ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(ARG_HEADERS)
    korvi_include_root(${name} PUBLIC ${prefix} FILES ${ARG_HEADERS})
  else()
    korvi_include_root(${name} PUBLIC ${prefix})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# korvi_use_test_helpers(<target>)
# Lets a test include the shared test helpers as "tests/<folder>/<name>.hpp".
function(korvi_use_test_helpers target)
  set(root ${CMAKE_BINARY_DIR}/include_roots/tests)
  if(NOT EXISTS ${root}/tests)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/tests ${root}/tests SYMBOLIC)
  endif()
  target_include_directories(${target} PRIVATE ${root})
endfunction()

# korvi_tests(<name> LIBS <targets...>)
# One GoogleTest executable from every *_test.cpp in the current folder, each test
# registered with CTest.
function(korvi_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS;PROPERTIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    message(FATAL_ERROR "korvi_tests(${name}): no *_test.cpp in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  add_executable(${name} ${sources})
  korvi_use_test_helpers(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    KORVI_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KORVI_SHARED_DIR="${CMAKE_SOURCE_DIR}/../shared")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
endfunction()
