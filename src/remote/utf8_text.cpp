#include "remote/utf8_text.hpp"

namespace korvi::remote {
namespace {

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

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Utf8Step step = decode_utf8_at(bytes, pos);
        if (step.valid) {
            out.append(bytes.substr(pos, step.length));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        pos += step.length;
    }
    return out;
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

std::string_view trim_unicode_white_space_start(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Utf8Step step = decode_utf8_at(text, pos);
        if (!step.valid || !is_unicode_white_space(step.scalar)) break;
        pos += step.length;
    }
    return text.substr(pos);
}

std::string_view trim_unicode_white_space(std::string_view text) {
    text = trim_unicode_white_space_start(text);
    // Walk back over the trailing characters: a character starts at most three bytes
    // before its last byte.
    while (!text.empty()) {
        bool trimmed = false;
        for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
            const std::size_t start = text.size() - back;
            const Utf8Step step = decode_utf8_at(text, start);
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

}  // namespace korvi::remote
