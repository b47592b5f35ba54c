#pragma once
#include <span>
#include <string>
#include <string_view>

#include "core/url.hpp"
#include "korvi/build_settings.hpp"

namespace korvi::shell {

// The built-in start address; its host is the trusted host of the shell's own checks.
inline constexpr std::string_view START_URL = korvi::build::kStartUrl;

// Whether `address` is https with a host equal, byte for byte, to the host of `reference`.
bool is_https_on_host_of(const core::Url& address, const core::Url& reference);

// The start address in force: the first argument after the program's path, exactly as
// given, when it is an https address on the host of START_URL; else START_URL.
std::string choose_start_address(std::span<const std::string> args);

}  // namespace korvi::shell
