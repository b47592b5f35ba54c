#pragma once
#include <string>
#include <string_view>

namespace korvi::fw {

// Percent-decodes `text`: "%XX" with two hex digits becomes that byte; any other "%" stays.
std::string percent_decode(std::string_view text);

}  // namespace korvi::fw
