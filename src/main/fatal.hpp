#pragma once
#include <string_view>

namespace korvi::shell {

// Writes `message` as one line on standard error and ends the process at once, abnormally:
// nothing is unwound and no clean-up runs.
[[noreturn]] void fatal_stop(std::string_view message);

}  // namespace korvi::shell
