/*
 * Turns text into a script string literal in one pass over its UTF-8 bytes. Each step decodes one
 * character and then writes a short escape, writes a hex escape, or copies the original bytes.
 * Whether the hex form is needed depends on the character's Unicode category and, where that does
 * not settle it, on a list of further grapheme extenders.
 */
#include "main/script_string.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "core/text.hpp"
#include "framework/unicode.hpp"

namespace korvi::shell {
namespace {

// Other_Grapheme_Extend code points that are not marks of category Mn or Me but still
// extend a grapheme (Unicode 15); Mn and Me are grapheme-extending as a whole.
bool is_other_grapheme_extend(char32_t c) {
    return c == 0x09BE || c == 0x09D7 || c == 0x0B3E || c == 0x0B57 || c == 0x0BBE || c == 0x0BD7 ||
           c == 0x0CC2 || c == 0x0CD5 || c == 0x0CD6 || c == 0x0D3E || c == 0x0D57 || c == 0x0DCF ||
           c == 0x0DDF || c == 0x1B35 || c == 0x200C || c == 0x302E || c == 0x302F || c == 0xFF9E ||
           c == 0xFF9F || c == 0x1133E || c == 0x11357 || c == 0x114B0 || c == 0x114BD ||
           c == 0x115AF || c == 0x11930 || c == 0x1D165 || (c >= 0x1D16E && c <= 0x1D172) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

bool needs_unicode_escape(char32_t c) {
    using fw::CharCategory;
    switch (fw::char_category(c)) {
        case CharCategory::non_spacing_mark:
        case CharCategory::enclosing_mark:
        case CharCategory::control:
        case CharCategory::format:
        case CharCategory::line_separator:
        case CharCategory::paragraph_separator:
        case CharCategory::surrogate:
        case CharCategory::private_use:
        case CharCategory::unassigned:
            return true;
        case CharCategory::space_separator:
            return c != ' ';
        default:
            // Spacing marks end up here, so U+09BE, which has category Mc, is escaped because of
            // the list and not because of its category.
            return is_other_grapheme_extend(c);
    }
}

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string quote_script_string(std::string_view text) {
    std::string out;
    // Room for the text and its two quotes; escapes can need more, and the string then grows.
    out.reserve(text.size() + 2);
    out.push_back('"');
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (p < end) {
        const core::Utf8Step step = core::decode_utf8_at({p, static_cast<std::size_t>(end - p)}, 0);
        // An invalid byte stands for the replacement character, one byte at a time.
        const char32_t c = step.valid ? step.scalar : 0xFFFD;
        const char* next = p + (step.valid ? step.length : 1);
        switch (c) {
            case 0:
                // "\0" followed by a digit would read as a legacy octal escape.
                out += (next < end && is_ascii_digit(*next)) ? "\\u{0}" : "\\0";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            default:
                if (needs_unicode_escape(c)) {
                    char escape[16];
                    std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
                    out += escape;
                } else if (c == 0xFFFD && next == p + 1) {
                    // A genuine U+FFFD takes three bytes in UTF-8, so an advance of one byte marks
                    // an invalid byte. Copying that byte would leave the script invalid as UTF-8,
                    // so the encoding of U+FFFD is written in its place.
                    out += "\xEF\xBF\xBD";
                } else {
                    out.append(p, next);
                }
        }
        p = next;
    }
    out.push_back('"');
    return out;
}

}  // namespace korvi::shell
