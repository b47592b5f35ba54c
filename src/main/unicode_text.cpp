#include "main/unicode_text.hpp"

#include "framework/unicode.hpp"

namespace korvi::shell {

bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin < end) {
        auto c = fw::utf8_char_at({begin, static_cast<std::size_t>(end - begin)});
        if (!c || !is_unicode_white_space(*c)) break;
        begin += fw::utf8_sequence_length(*begin);
    }
    while (end > begin) {
        const char* last =
            begin + fw::utf8_last_char_start({begin, static_cast<std::size_t>(end - begin)});
        auto c = fw::utf8_char_at({last, static_cast<std::size_t>(end - last)});
        if (!c || !is_unicode_white_space(*c)) break;
        end = last;
    }
    return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace korvi::shell
