#include "dorvan/launch.hpp"

#include "core/text.hpp"

namespace korvi::dorvan {

namespace {

constexpr std::string_view kLatinWord = "korvi";
constexpr std::string_view kPersianWord = "\u06A9\u0648\u0631\u0648\u06CC";  // کوروی

// Lower-cases as far as it matters for the platform words: with the full Unicode case
// mapping only the ASCII capitals, KELVIN SIGN (to "k") and LATIN CAPITAL LETTER I WITH
// DOT ABOVE (to "i" and a combining dot) become ASCII letters; the Persian word has no
// case. Every other character is kept as it is, which cannot make or break a match.
std::string lower_for_platform_words(std::string_view text) {
    std::string lowered;
    lowered.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            lowered.push_back(core::ascii_lower(c));
        } else if (text.substr(i).starts_with("\u212A")) {
            lowered.push_back('k');
            i += 2;
        } else if (text.substr(i).starts_with("\u0130")) {
            lowered.append("i\u0307");
            i += 1;
        } else {
            lowered.push_back(c);
        }
    }
    return lowered;
}

}  // namespace

std::string_view strip_quotes(std::string_view path) {
    const auto first = path.find_first_not_of('"');
    if (first == std::string_view::npos) return {};
    return path.substr(first, path.find_last_not_of('"') - first + 1);
}

bool names_platform_program(std::string_view path) {
    const std::string lower = lower_for_platform_words(path);
    return lower.find(kLatinWord) != std::string::npos ||
           lower.find(kPersianWord) != std::string::npos;
}

}  // namespace korvi::dorvan
