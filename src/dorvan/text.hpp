#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace korvi::dorvan {

// The bytes read as UTF-8, every invalid sequence (each maximal subpart) replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// A path's bytes as text for the page, the same way.
std::string path_text(const std::filesystem::path& path);

bool is_valid_utf8(std::string_view bytes);

std::string ascii_lower(std::string_view text);
bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace korvi::dorvan
