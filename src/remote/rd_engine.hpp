#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::remote {

inline constexpr std::string_view rd_engine_missing = "engine not installed";

// True when the built-in start address is the remote-desktop panel's (an exact
// substring test on the whole address text).
bool is_remote_desktop_build(std::string_view start_url);

// Where the engine may be installed, in the order it is looked for: an `engine` folder
// beside the running program (when its path is known and has a parent folder), then the
// system-wide install locations.
std::vector<std::filesystem::path> rd_engine_candidates(
    const std::optional<std::filesystem::path>& running_program);
// The running program's own path, when it can be read.
std::optional<std::filesystem::path> running_program_path();

// The first candidate that is a regular file once links are followed; a folder or a
// dangling link does not count.
std::optional<std::filesystem::path> find_rd_engine(
    std::span<const std::filesystem::path> candidates);

// Runs the engine with one switch, with APPDIR set to its folder, and answers its
// standard output as UTF-8 text with white space trimmed at both ends; the exit status
// and the standard error are not looked at. Failure: the system error's display text.
std::expected<std::string, std::string> run_rd_engine(const std::filesystem::path& engine,
                                                      std::string_view argument);

}  // namespace korvi::remote
