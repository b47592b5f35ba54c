#pragma once
#include <string>
#include <string_view>

#include "main/environment.hpp"

namespace korvi::shell {

inline constexpr std::string_view kEnglishTitle = "Lantel";
inline constexpr std::string_view kPersianTitle = "لانتل";

// The main window's title: Persian for a user whose locale names Persian, else English.
std::string window_title_for_locale(const EnvLookup& env);
std::string window_title_for_locale();

// Whether a language tag (such as "fa_IR.UTF-8" or "pes-IR") names Persian.
bool is_persian_tag(std::string_view tag);

}  // namespace korvi::shell
