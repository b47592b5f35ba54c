#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace korvi::shared_signin {

// The value of a sign-out marker file's text: a signed 64-bit decimal, white space
// around it allowed; none when the text is anything else.
std::optional<std::int64_t> parse_signed_out_at(std::string_view text);

// The marker `signed-out-at` in `dir`; 0 when it is missing, unreadable or invalid, or
// when `dir` is not a directory of this user's own (a symbolic link, another user's).
std::int64_t read_signed_out_at(const std::filesystem::path& dir);

// Writes a new marker, strictly greater than the one it replaces (now, or the old value
// plus 1 when that is larger). Every failure is ignored. Called under the device lock.
void mark_signed_out(const std::filesystem::path& dir);

}  // namespace korvi::shared_signin
