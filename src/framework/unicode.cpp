#include "framework/unicode.hpp"

#include <glib.h>

#include "framework/glib_handles.hpp"

namespace korvi::fw {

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
