/*
 * Turns the parts of a speech request into what the speech program is given: a whole-number rate,
 * a bare language and a shortened text.
 */
#include "main/tts_text.hpp"

#include <algorithm>
#include <cmath>

#include "core/text.hpp"

namespace korvi::shell {

int tts_rate_value(float rate) {
    // NaN is caught before the limits and answers 0, the same as a rate of 1.0.
    if (std::isnan(rate)) return 0;
    const float limited = std::min(2.0f, std::max(0.1f, rate));
    // Two single-precision steps, each rounded: 1.015 must come out just below 1.5.
    const float offset = limited - 1.0f;
    const float scaled = offset * 100.0f;
    // A rate of 1.5 gives 50, 0.1 or less gives -90, and 2.0 or more gives 100.
    const long rounded = std::lround(scaled);
    return static_cast<int>(std::clamp(rounded, -100L, 100L));
}

std::string_view tts_language_part(std::string_view lang) {
    return lang.substr(0, lang.find_first_of("-_"));
}

std::string_view tts_spoken_text(std::string_view text) {
    return core::first_scalar_values(text, tts_max_characters);
}

bool tts_blank(std::string_view text) {
    return core::trim_white_space(text).empty();
}

}  // namespace korvi::shell
