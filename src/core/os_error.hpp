#pragma once
#include <string>

namespace korvi::core {

// The display text of an operating-system error number: its description, then
// " (os error N)".
std::string os_error_text(int err);

}  // namespace korvi::core
