#pragma once
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "framework/app.hpp"

namespace korvi::shell {

using LoadTarget = std::variant<fw::ExternalUrl, fw::AppAsset>;

// What the main window opens for `load_address`: the parsed address when it begins with
// "http", else the stub page asset. An "http…" text that does not parse answers the
// fatal message "invalid start address".
std::expected<LoadTarget, std::string> choose_load_target(std::string_view load_address);

}  // namespace korvi::shell
