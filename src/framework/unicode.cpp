#include "framework/unicode.hpp"

#include <glib.h>

#include "framework/glib_handles.hpp"

namespace korvi::fw {

bool is_valid_utf8(std::string_view text) {
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

std::optional<char32_t> utf8_char_at(std::string_view text) {
    if (text.empty()) return std::nullopt;
    gunichar c = g_utf8_get_char_validated(text.data(), static_cast<gssize>(text.size()));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return std::nullopt;
    return static_cast<char32_t>(c);
}

std::size_t utf8_sequence_length(char lead) {
    return g_utf8_skip[static_cast<unsigned char>(lead)];
}

std::size_t utf8_last_char_start(std::string_view text) {
    if (text.empty()) return 0;
    const char* last = g_utf8_find_prev_char(text.data(), text.data() + text.size());
    return last == nullptr ? 0 : static_cast<std::size_t>(last - text.data());
}

std::string utf8_lowercase(std::string_view text) {
    GCharPtr lowered(g_utf8_strdown(text.data(), static_cast<gssize>(text.size())));
    return std::string(lowered.get());
}

CharCategory char_category(char32_t c) {
    switch (g_unichar_type(static_cast<gunichar>(c))) {
        case G_UNICODE_NON_SPACING_MARK:
            return CharCategory::non_spacing_mark;
        case G_UNICODE_ENCLOSING_MARK:
            return CharCategory::enclosing_mark;
        case G_UNICODE_CONTROL:
            return CharCategory::control;
        case G_UNICODE_FORMAT:
            return CharCategory::format;
        case G_UNICODE_LINE_SEPARATOR:
            return CharCategory::line_separator;
        case G_UNICODE_PARAGRAPH_SEPARATOR:
            return CharCategory::paragraph_separator;
        case G_UNICODE_SPACE_SEPARATOR:
            return CharCategory::space_separator;
        case G_UNICODE_SURROGATE:
            return CharCategory::surrogate;
        case G_UNICODE_PRIVATE_USE:
            return CharCategory::private_use;
        case G_UNICODE_UNASSIGNED:
            return CharCategory::unassigned;
        default:
            return CharCategory::other;
    }
}

}  // namespace korvi::fw
