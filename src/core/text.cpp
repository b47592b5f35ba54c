#include "core/text.hpp"

namespace korvi::core {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The allowed range of the second byte after a lead byte (the rest are always 80..BF);
// this excludes overlong forms, surrogates and values above U+10FFFF.
std::pair<unsigned char, unsigned char> second_byte_range(unsigned char lead) {
    switch (lead) {
        case 0xE0:
            return {0xA0, 0xBF};
        case 0xED:
            return {0x80, 0x9F};
        case 0xF0:
            return {0x90, 0xBF};
        case 0xF4:
            return {0x80, 0x8F};
        default:
            return {0x80, 0xBF};
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Utf8Step decode_utf8_at(std::string_view bytes, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80) return {lead, 1, true};

    std::size_t needed = 0;
    char32_t scalar = 0;
    if (in_range(lead, 0xC2, 0xDF)) {
        needed = 1;
        scalar = lead & 0x1F;
    } else if (in_range(lead, 0xE0, 0xEF)) {
        needed = 2;
        scalar = lead & 0x0F;
    } else if (in_range(lead, 0xF0, 0xF4)) {
        needed = 3;
        scalar = lead & 0x07;
    } else {
        return {0xFFFD, 1, false};
    }

    const auto [low, high] = second_byte_range(lead);
    std::size_t length = 1;
    for (std::size_t i = 0; i < needed; ++i) {
        if (pos + length >= bytes.size()) return {0xFFFD, length, false};
        const auto next = static_cast<unsigned char>(bytes[pos + length]);
        const bool fits = i == 0 ? in_range(next, low, high) : in_range(next, 0x80, 0xBF);
        if (!fits) return {0xFFFD, length, false};
        scalar = (scalar << 6) | (next & 0x3F);
        ++length;
    }
    return {scalar, length, true};
}

void append_utf8(std::string& out, char32_t cp) {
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

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Utf8Step step = decode_utf8_at(bytes, pos);
        if (!step.valid) return false;
        pos += step.length;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Utf8Step step = decode_utf8_at(bytes, pos);
        if (step.valid) {
            out.append(bytes.substr(pos, step.length));
        } else {
            out.append(kReplacement);
        }
        pos += step.length;
    }
    return out;
}

std::string path_text(const std::filesystem::path& path) {
    return lossy_utf8(path.native());
}

std::size_t count_scalar_values(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) pos += decode_utf8_at(text, pos).length;
    return count;
}

std::string_view first_scalar_values(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken) {
        pos += decode_utf8_at(text, pos).length;
    }
    return text.substr(0, pos);
}

bool is_unicode_white_space(char32_t c) {
    switch (c) {
        case 0x0009:
        case 0x000A:
        case 0x000B:
        case 0x000C:
        case 0x000D:
        case 0x0020:
        case 0x0085:
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim_white_space_start(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Utf8Step step = decode_utf8_at(text, pos);
        if (!step.valid || !is_unicode_white_space(step.scalar)) break;
        pos += step.length;
    }
    return text.substr(pos);
}

std::string_view trim_white_space(std::string_view text) {
    text = trim_white_space_start(text);
    // Walk back over the trailing characters: a character starts at most three bytes before
    // its last byte, and only a valid sequence that ends exactly at the end is one.
    while (!text.empty()) {
        bool trimmed = false;
        for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
            const Utf8Step step = decode_utf8_at(text, text.size() - back);
            if (step.valid && step.length == back) {
                if (is_unicode_white_space(step.scalar)) {
                    text.remove_suffix(back);
                    trimmed = true;
                }
                break;
            }
        }
        if (!trimmed) break;
    }
    return text;
}

std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = ascii_lower(c);
    return lowered;
}

bool is_ascii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           equals_ignoring_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace korvi::core
