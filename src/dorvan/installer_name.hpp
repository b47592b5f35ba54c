#pragma once
#include <array>
#include <expected>
#include <string>
#include <string_view>

namespace korvi::dorvan {

// The installer file suffixes a staged download may have, tested in this order.
inline constexpr std::array<std::string_view, 4> installer_suffixes = {".exe", ".msi", ".appimage",
                                                                       ".deb"};

// The file name to stage a download under: the last path segment of `filename` with only
// ASCII letters, digits, '-', '.' and '_' kept and no leading or trailing '.'; 1 to 128
// bytes and ending in an installer suffix (any case). Fails "bad installer name" or
// "unsupported installer kind".
std::expected<std::string, std::string> sanitize_installer_name(std::string_view filename);

}  // namespace korvi::dorvan
