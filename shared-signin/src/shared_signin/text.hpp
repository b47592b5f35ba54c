#pragma once
#include <string_view>

namespace korvi::shared_signin {

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// `text` without the Unicode White_Space characters at both ends. Bytes that are not
// well-formed UTF-8 are never taken for white space.
std::string_view trim_white_space(std::string_view text);

}  // namespace korvi::shared_signin
