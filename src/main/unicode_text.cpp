#include "main/unicode_text.hpp"

#include <glib.h>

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
        gunichar c = g_utf8_get_char_validated(begin, end - begin);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) ||
            !is_unicode_white_space(c))
            break;
        begin = g_utf8_next_char(begin);
    }
    while (end > begin) {
        const char* last = g_utf8_find_prev_char(begin, end);
        if (last == nullptr) last = begin;
        gunichar c = g_utf8_get_char_validated(last, end - last);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) ||
            !is_unicode_white_space(c))
            break;
        end = last;
    }
    return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace korvi::shell
