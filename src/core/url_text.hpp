#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text.hpp"

// Byte-level text helpers of the URL parser. The parser works on UTF-8 bytes: every byte of a
// non-ASCII code point is 0x80 or above, so code point classes and percent-encoding can be
// decided one byte at a time once the text is known to be valid UTF-8. The UTF-8, ASCII case
// and percent-decoding helpers it shares with the rest of the tree are in core/text.hpp.
namespace korvi::core::url_detail {

// The percent-encode sets of the URL Standard, each a superset of the one before it.
enum class EncodeSet {
    c0_control,
    fragment,
    query,
    special_query,
    path,
    userinfo,
};

inline bool is_ascii_alpha(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool is_ascii_digit(int c) {
    return c >= '0' && c <= '9';
}
inline bool is_ascii_alphanumeric(int c) {
    return is_ascii_alpha(c) || is_ascii_digit(c);
}
inline bool is_ascii_hex_digit(int c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool is_c0_control_or_space(unsigned char c) {
    return c <= 0x20;
}
inline bool is_tab_or_newline(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `bytes` to `out`, writing each byte of the set as "%XX".
void percent_encode_append(std::string& out, std::string_view bytes, EncodeSet set);

// The URL Standard's forbidden host code points; the domain set adds C0 controls, '%' and DEL.
bool is_forbidden_host_code_point(unsigned char c);
bool is_forbidden_domain_code_point(unsigned char c);

}  // namespace korvi::core::url_detail
