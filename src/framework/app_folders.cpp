/*
 * Derives the installed data folder from the running program's own link, answering an empty string
 * when that read fails.
 */
#include "framework/app_folders.hpp"

#include <filesystem>
#include <system_error>

namespace korvi::fw {

std::string resources_folder() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (program.parent_path() / ".." / "share" / "korvi-lantel").string();
}

}  // namespace korvi::fw
