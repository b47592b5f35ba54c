#pragma once
#include <string>
#include <string_view>

namespace korvi::fw {

// Bytes from the system (a title, a folder) as text for the page: read as UTF-8 with every
// invalid sequence replaced by U+FFFD.
std::string valid_text(std::string_view bytes);

}  // namespace korvi::fw
