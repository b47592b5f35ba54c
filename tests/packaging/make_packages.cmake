# Makes both packages of the build in BUILD_DIR into an empty OUT_DIR.
#   cmake -DBUILD_DIR=<build> -DOUT_DIR=<folder> -P make_packages.cmake
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
execute_process(
  COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -G "DEB;RPM" -B ${OUT_DIR}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed (${result})")
endif()
