#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace korvi::shell {

// At most this many characters (Unicode scalar values) of a text are spoken.
inline constexpr std::size_t tts_max_characters = 400;

// The speech program's rate value for a page rate: the rate limited to 0.1..2.0, then
// (rate - 1) * 100 in single precision, rounded with halves away from zero (-90..100).
int tts_rate_value(float rate);

// The language part of a language tag: the text before its first '-' or '_'.
std::string_view tts_language_part(std::string_view lang);

// The first 400 characters of `text`, never cut inside a character's bytes.
std::string_view tts_spoken_text(std::string_view text);

// True when nothing but Unicode white space is left of `text`.
bool tts_blank(std::string_view text);

}  // namespace korvi::shell
