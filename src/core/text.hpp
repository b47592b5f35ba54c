#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Text helpers shared by every folder: UTF-8 decoding and encoding, the Unicode White_Space
// property, ASCII case and percent-decoding. Text is UTF-8 bytes throughout.
namespace korvi::core {

// One step through UTF-8 bytes: a scalar value and its byte length, or, for an invalid
// sequence, its maximal subpart (the bytes one replacement character stands for). Overlong
// forms, surrogates and values above U+10FFFF are invalid.
struct Utf8Step {
    char32_t scalar = 0;
    std::size_t length = 1;
    bool valid = false;
};
Utf8Step decode_utf8_at(std::string_view bytes, std::size_t pos);

// Appends the UTF-8 encoding of one scalar value (which must not be a surrogate).
void append_utf8(std::string& out, char32_t scalar);

bool is_valid_utf8(std::string_view bytes);

// The bytes read as UTF-8, every invalid sequence (each maximal subpart) replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// A path's bytes as text for the page, the same way.
std::string path_text(const std::filesystem::path& path);

// How many scalar values `text` holds (an invalid sequence counts as one).
std::size_t count_scalar_values(std::string_view text);
// The first `count` scalar values of `text`; never cuts inside a character's bytes.
std::string_view first_scalar_values(std::string_view text, std::size_t count);

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t c);
// `text` without Unicode white space at either end. Bytes that are not well-formed UTF-8 are
// never taken for white space, so they stop the trim and stay.
std::string_view trim_white_space(std::string_view text);
// Leading Unicode white space only.
std::string_view trim_white_space_start(std::string_view text);

inline char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string ascii_lower(std::string_view text);
bool is_ascii(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix);

// Replaces every "%XX" (two hex digits) by its byte; any other '%' stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace korvi::core
