#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvi::shell {

// Reads an environment variable as text: absent when unset or not valid UTF-8.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment, read as text.
std::optional<std::string> process_env_text(std::string_view name);

// Whether the variable is present at all, whatever its value (empty and non-UTF-8 included).
bool process_env_present(std::string_view name);

// Sets `name` to `value` unless the variable is already present.
void set_env_default(std::string_view name, std::string_view value);

}  // namespace korvi::shell
