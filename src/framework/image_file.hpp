#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace korvi::fw {

// Reads the regular file at `path` when, with every link resolved, it lies inside one of
// `allowed_folders` (themselves judged with their links resolved). Elsewhere: "path not
// allowed". The file is judged by what was opened, so a link swapped in meanwhile cannot
// lead the read outside. Blocking: run it on the blocking pool.
std::expected<std::vector<std::uint8_t>, std::string> read_app_file(
    const std::string& path, const std::vector<std::string>& allowed_folders);

}  // namespace korvi::fw
