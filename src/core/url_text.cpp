#include "core/url_text.hpp"

namespace korvi::core::url_detail {

bool in_encode_set(unsigned char b, EncodeSet set) {
    // C0 control percent-encode set: C0 controls and everything above U+007E.
    if (b < 0x20 || b > 0x7E) return true;
    if (set == EncodeSet::c0_control) return false;
    if (set == EncodeSet::fragment) {
        return b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
    }
    // The query set and the ones built on it.
    if (b == ' ' || b == '"' || b == '#' || b == '<' || b == '>') return true;
    switch (set) {
        case EncodeSet::query:
            return false;
        case EncodeSet::special_query:
            return b == '\'';
        case EncodeSet::path:
            return b == '?' || b == '^' || b == '`' || b == '{' || b == '}';
        case EncodeSet::userinfo:
            return b == '?' || b == '^' || b == '`' || b == '{' || b == '}' || b == '/' ||
                   b == ':' || b == ';' || b == '=' || b == '@' || (b >= '[' && b <= ']') ||
                   b == '|';
        default:
            return false;
    }
}

void percent_encode_append(std::string& out, std::string_view bytes, EncodeSet set) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (in_encode_set(b, set)) {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0xF]);
        } else {
            out.push_back(ch);
        }
    }
}

bool is_forbidden_host_code_point(unsigned char c) {
    switch (c) {
        case '\0':
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

bool is_forbidden_domain_code_point(unsigned char c) {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

}  // namespace korvi::core::url_detail
