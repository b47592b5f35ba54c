#include "framework/app_folders.hpp"

#include <glib.h>

#include <filesystem>
#include <system_error>

namespace korvi::fw {

std::string resources_folder() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (program.parent_path() / ".." / "share" / "korvi-lantel").string();
}

std::vector<std::string> app_owned_folders(std::string_view identifier) {
    namespace fs = std::filesystem;
    const std::string id(identifier);
    std::vector<std::string> folders = {
        (fs::path(g_get_user_config_dir()) / id).string(),
        (fs::path(g_get_user_data_dir()) / id).string(),
        (fs::path(g_get_user_cache_dir()) / id).string(),
    };
    if (auto resources = resources_folder(); !resources.empty()) folders.push_back(resources);
    return folders;
}

}  // namespace korvi::fw
