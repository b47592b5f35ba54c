#include "core/url_text.hpp"

#include <cstdint>

namespace korvi::core::url_detail {

namespace {

int hex_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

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

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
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

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out.push_back(char(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.push_back(char(b));
            ++i;
            continue;
        }
        // Expected continuation count and the allowed range of the first continuation byte.
        int needed = 0;
        unsigned char lower = 0x80, upper = 0xBF;
        std::uint32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            needed = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            needed = 2;
            if (b == 0xE0) lower = 0xA0;
            if (b == 0xED) upper = 0x9F;  // no surrogates
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            needed = 3;
            if (b == 0xF0) lower = 0x90;
            if (b == 0xF4) upper = 0x8F;
            cp = b & 0x07;
        } else {
            out.append(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < needed; ++k, ++j) {
            if (j >= n) {
                ok = false;
                break;
            }
            auto cb = static_cast<unsigned char>(bytes[j]);
            if (cb < lower || cb > upper) {
                ok = false;
                break;
            }
            lower = 0x80;
            upper = 0xBF;
            cp = (cp << 6) | (cb & 0x3F);
        }
        if (ok) {
            append_utf8(out, cp);
            i = j;
        } else {
            // The bytes read so far form one maximal invalid subpart; the byte that broke the
            // sequence is looked at again as the start of the next one.
            out.append(kReplacement);
            i = j;
        }
    }
    return out;
}

bool is_ascii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::string ascii_lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = to_ascii_lower(c);
    return out;
}

}  // namespace korvi::core::url_detail
