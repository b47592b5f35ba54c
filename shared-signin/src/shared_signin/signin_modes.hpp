#pragma once
#include <optional>
#include <span>
#include <string>

namespace korvi::shared_signin {

// The command-line sign-in modes. With "--korvi-signin-state" anywhere in `args` (the
// program's path included) prints the shared sign-in state; else with "--korvi-signout"
// signs out everywhere. Answers the exit code for the caller to end the process with, or
// none when neither switch is present.
std::optional<int> run_signin_command_line_mode(std::span<const std::string> args);

}  // namespace korvi::shared_signin
