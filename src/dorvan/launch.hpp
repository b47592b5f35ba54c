#pragma once
#include <string>
#include <string_view>

namespace korvi::dorvan {

// `path` without its leading and trailing '"' characters.
std::string_view strip_quotes(std::string_view path);

// Whether the path names one of the platform's programs: after full Unicode lower-casing
// it holds "korvi" or "کوروی" anywhere (a folder name counts too).
bool names_platform_program(std::string_view path);

}  // namespace korvi::dorvan
