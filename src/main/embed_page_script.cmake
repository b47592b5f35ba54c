# Builds the page-script text from the three page scripts, in their order, replacing the
# build-setting tokens, and writes it both as a C++ header and as a plain .js file.
# Inputs: SCRIPTS (list), PLATFORM_DOMAIN, PAGE_API, OUT_HEADER, OUT_JS.
set(text "")
foreach(script IN LISTS SCRIPTS)
  file(READ "${script}" part)
  string(APPEND text "${part}")
endforeach()
string(REPLACE "@KORVI_PLATFORM_DOMAIN@" "${PLATFORM_DOMAIN}" text "${text}")
string(REPLACE "@KORVI_PAGE_API@" "${PAGE_API}" text "${text}")
string(FIND "${text}" ")KVPAGE\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "a page script contains the raw-string delimiter )KVPAGE\"")
endif()
file(WRITE "${OUT_JS}.tmp" "${text}")
file(WRITE "${OUT_HEADER}.tmp"
  "// Generated from scripts/page/*.js; do not edit.\n"
  "#pragma once\n#include <string_view>\n\n"
  "namespace korvi::shell::generated {\n"
  "inline constexpr std::string_view kPageScriptText = R\"KVPAGE(${text})KVPAGE\";\n"
  "}\n")
file(COPY_FILE "${OUT_JS}.tmp" "${OUT_JS}" ONLY_IF_DIFFERENT)
file(COPY_FILE "${OUT_HEADER}.tmp" "${OUT_HEADER}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT_JS}.tmp" "${OUT_HEADER}.tmp")
