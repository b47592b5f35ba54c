#pragma once
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "framework/app.hpp"

namespace korvi::shell {

using LoadTarget = std::variant<fw::ExternalUrl, fw::AppAsset>;

// Whether `address` parses as an http or https address. The parser lower-cases the scheme
// and drops leading blanks, so "HTTPS://…" and " https://…" are web addresses too, as the
// start-address rule accepts them.
bool is_web_address(std::string_view address);

// What the main window opens for `load_address`: the parsed address when it is a web
// address, else the stub page asset. A text beginning with "http" that does not parse
// answers the fatal message "invalid start address".
std::expected<LoadTarget, std::string> choose_load_target(std::string_view load_address);

}  // namespace korvi::shell
