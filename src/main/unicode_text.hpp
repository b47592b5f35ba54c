#pragma once
#include <string_view>

namespace korvi::shell {

// The characters with the Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// `text` (valid UTF-8) without White_Space characters at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace korvi::shell
