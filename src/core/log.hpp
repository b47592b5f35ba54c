#pragma once
#include <string_view>

namespace korvi::core {

// Writes `line` and a new line to standard error as one whole line: lines from different
// threads never interleave.
void log_line(std::string_view line);

}  // namespace korvi::core
