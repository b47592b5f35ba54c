#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "framework/call.hpp"

namespace korvi::fw {

// The framework's failure for a required key the call left out (or set to null).
inline std::string missing_key(std::string_view command, std::string_view key) {
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(command).append("`: command ");
    text.append(command).append(" missing required key ").append(key);
    return text;
}

// An optional accessor's answer for a key that must be there.
template <class T>
std::expected<T, std::string> required(std::expected<std::optional<T>, std::string> value,
                                       const Call& call, std::string_view key) {
    if (!value) return std::unexpected(std::move(value.error()));
    if (!*value) return std::unexpected(missing_key(call.command(), key));
    return std::move(**value);
}

}  // namespace korvi::fw
