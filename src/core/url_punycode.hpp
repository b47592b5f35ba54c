#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace korvi::core::url_detail {

// Decodes the Punycode part of a label (RFC 3492, the text after "xn--") to UTF-8; nothing
// when it is malformed or decodes to a surrogate or a value above U+10FFFF.
std::optional<std::string> punycode_decode(std::string_view encoded);

}  // namespace korvi::core::url_detail
