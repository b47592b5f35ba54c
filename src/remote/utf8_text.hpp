#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace korvi::remote {

// One step through UTF-8 bytes: a scalar value and its byte length, or, for an invalid
// sequence, its maximal subpart (the bytes one replacement character stands for).
struct Utf8Step {
    char32_t scalar = 0;
    std::size_t length = 1;
    bool valid = false;
};
Utf8Step decode_utf8_at(std::string_view bytes, std::size_t pos);

// The bytes read as UTF-8, every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// `text` without Unicode white space at either end.
std::string_view trim_unicode_white_space(std::string_view text);
// Leading Unicode white space only.
std::string_view trim_unicode_white_space_start(std::string_view text);

// How many scalar values `text` holds (an invalid sequence counts as one).
std::size_t count_scalar_values(std::string_view text);

// The first `count` scalar values of `text`; never cuts inside a character's bytes.
std::string_view first_scalar_values(std::string_view text, std::size_t count);

}  // namespace korvi::remote
