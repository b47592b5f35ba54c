#pragma once
#include <span>
#include <string>
#include <string_view>

// Path texts handled the way the POSIX flavour of Node's `path` module handles them, so a
// page gets the answers a web developer knows: only "/" separates, "." and ".." are folded
// textually (no file system is looked at), and trailing slashes follow Node's rules.
namespace korvi::core::posix_path {

// The absolute path `paths` name, read from the last one back to the first that is absolute
// and then against `current_folder` (itself absolute); empty texts are skipped.
std::string resolve(std::span<const std::string> paths, std::string_view current_folder);
std::string normalize(std::string_view path);
std::string join(std::span<const std::string> paths);
std::string dirname(std::string_view path);
std::string basename(std::string_view path, std::string_view ext = {});
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);

}  // namespace korvi::core::posix_path
