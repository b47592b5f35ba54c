#pragma once
#include <string>
#include <string_view>

// Unicode character data from the toolkit's own tables (case mapping, general categories),
// for the layers above the framework that need the same answers the toolkit gives. UTF-8
// decoding itself lives in core/text.hpp.
namespace korvi::fw {

// `text` (valid UTF-8) in lower case, as Unicode case mapping has it.
std::string utf8_lowercase(std::string_view text);

// The Unicode general categories a caller tells apart; every other category is `other`.
enum class CharCategory {
    non_spacing_mark,
    enclosing_mark,
    control,
    format,
    line_separator,
    paragraph_separator,
    space_separator,
    surrogate,
    private_use,
    unassigned,
    other,
};
CharCategory char_category(char32_t c);

}  // namespace korvi::fw
