#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 decoding and Unicode character data from the toolkit's own tables, for the layers
// above the framework that need the same answers the toolkit gives.
namespace korvi::fw {

bool is_valid_utf8(std::string_view text);

// The code point that `text` starts with, or nullopt when its first bytes are no whole,
// valid UTF-8 sequence (a NUL byte included).
std::optional<char32_t> utf8_char_at(std::string_view text);
// How many bytes the UTF-8 sequence led by `lead` takes (1 for a byte that leads none).
std::size_t utf8_sequence_length(char lead);
// Where the last character of `text` starts (0 when no lead byte is found before the end).
std::size_t utf8_last_char_start(std::string_view text);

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
