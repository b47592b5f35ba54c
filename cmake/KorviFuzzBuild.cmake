# Configures and builds the clang build of the fuzz targets (cmake -P, run by the test
# "fuzz.build"): -DSOURCE_DIR, -DBUILD_DIR, -DCXX (clang++), -DGENERATOR, -DWERROR (the
# main tree's KORVI_WERROR, so both trees treat warnings alike).
foreach(var SOURCE_DIR BUILD_DIR CXX GENERATOR WERROR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "KorviFuzzBuild: ${var} is not set")
  endif()
endforeach()
# The C compiler of the same installation (clang++-16 -> clang-16).
string(REGEX REPLACE "clang\\+\\+" "clang" CC "${CXX}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
          -DKORVI_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC} -DKORVI_WERROR=${WERROR}
  COMMAND_ERROR_IS_FATAL ANY)
# Four jobs, the processors the test reserves beside the rest of the suite.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --parallel 4
                COMMAND_ERROR_IS_FATAL ANY)
