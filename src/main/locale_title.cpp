/*
 * Picks the window title by reading locale variables through the lookup it is given, in two
 * stages. The effective locale decides first: when it is absent or neutral, the title is English
 * and LANGUAGE is not consulted. Otherwise the first LANGUAGE entry, or the locale itself when
 * there is none, is tested as a language tag.
 */
#include "main/locale_title.hpp"

#include <array>
#include <optional>

#include "core/text.hpp"

namespace korvi::shell {
namespace {

constexpr std::array<std::string_view, 5> kPersianTags = {"fa", "fas", "per", "pes", "prs"};

// The first of LC_ALL, LC_MESSAGES, LANG whose trimmed value is not empty, trimmed.
std::optional<std::string> effective_locale(const EnvLookup& env) {
    for (std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = env(name)) {
            std::string_view trimmed = core::trim_white_space(*value);
            if (!trimmed.empty()) return std::string(trimmed);
        }
    }
    return std::nullopt;
}

bool is_neutral_locale(std::string_view locale) {
    return locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

// The first non-empty trimmed entry of LANGUAGE's ':'-separated list.
std::optional<std::string> first_language_entry(const EnvLookup& env) {
    auto value = env("LANGUAGE");
    if (!value) return std::nullopt;
    std::string_view rest = core::trim_white_space(*value);
    // Empty entries are skipped: ":fa" first yields an empty entry, is cut past the colon, and
    // then answers "fa".
    while (!rest.empty()) {
        std::size_t colon = rest.find(':');
        std::string_view entry = core::trim_white_space(rest.substr(0, colon));
        if (!entry.empty()) return std::string(entry);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

}  // namespace

bool is_persian_tag(std::string_view tag) {
    std::string_view trimmed = core::trim_white_space(tag);
    if (trimmed.empty()) return false;
    // Cuts the tag at its first separator, so "fa_IR.UTF-8" is compared as "fa". Without a
    // separator the whole text is kept, so "farsi" matches nothing in the list.
    std::string_view language = trimmed.substr(0, trimmed.find_first_of("-.@_"));
    const std::string lowered = core::ascii_lower(language);
    for (std::string_view persian : kPersianTags) {
        if (lowered == persian) return true;
    }
    return false;
}

std::string window_title_for_locale(const EnvLookup& env) {
    auto locale = effective_locale(env);
    if (!locale || is_neutral_locale(*locale)) return std::string(kEnglishTitle);
    // Only the first entry counts: with LANG=en_US.UTF-8, LANGUAGE=fa:en gives the Persian title
    // and LANGUAGE=en:fa the English one.
    std::string tag = first_language_entry(env).value_or(*locale);
    return std::string(is_persian_tag(tag) ? kPersianTitle : kEnglishTitle);
}

std::string window_title_for_locale() {
    return window_title_for_locale(process_env_text);
}

}  // namespace korvi::shell
