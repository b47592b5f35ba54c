# The bare WebKitGTK reference window, used by the benchmarks and by the e2e sandbox's own
# check. Included from tests/e2e and bench/startup; whichever comes first defines it.
if(NOT TARGET korvi_bare_window)
  add_executable(korvi_bare_window ${CMAKE_SOURCE_DIR}/bench/startup/bare_window.c
                                   ${CMAKE_SOURCE_DIR}/bench/startup/bare_stage.cpp)
  # The stage mode uses the shell's own chunk decoder and staging folder name.
  target_link_libraries(korvi_bare_window PRIVATE korvi_dorvan PkgConfig::GTK3 PkgConfig::WEBKIT)
  set_target_properties(korvi_bare_window PROPERTIES
    OUTPUT_NAME bare-window
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/startup)
endif()
