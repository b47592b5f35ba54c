#include "shared_signin/text.hpp"

#include <cstdint>
#include <optional>

namespace korvi::shared_signin {
namespace {

struct Decoded {
    char32_t code_point;
    std::size_t length;
};

// Decodes one UTF-8 sequence at the start of `text`; none when it is not well-formed.
std::optional<Decoded> decode_first(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::uint8_t lead = byte(0);
    if (lead < 0x80) return Decoded{lead, 1};
    std::size_t length;
    char32_t value;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return Decoded{value, length};
}

// Decodes the UTF-8 sequence that ends `text`; none when it is not well-formed.
std::optional<Decoded> decode_last(std::string_view text) {
    std::size_t start = text.size();
    for (std::size_t back = 0; back < 4 && start > 0; ++back) {
        --start;
        if ((static_cast<std::uint8_t>(text[start]) & 0xC0) != 0x80) break;
    }
    auto decoded = decode_first(text.substr(start));
    if (!decoded || start + decoded->length != text.size()) return std::nullopt;
    return decoded;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    while (!text.empty()) {
        auto decoded = decode_first(text);
        if (!decoded) return false;
        text.remove_prefix(decoded->length);
    }
    return true;
}

std::string_view trim_white_space(std::string_view text) {
    while (true) {
        auto first = decode_first(text);
        if (!first || !is_white_space(first->code_point)) break;
        text.remove_prefix(first->length);
    }
    while (true) {
        auto last = decode_last(text);
        if (!last || !is_white_space(last->code_point)) break;
        text.remove_suffix(last->length);
    }
    return text;
}

}  // namespace korvi::shared_signin
