/*
 * Turns a folder number from a page, or an application identifier, into paths. Both public
 * functions go through folder_bytes, whose switch asks GLib, the environment or resources_folder
 * and answers the path as raw bytes. known_folder checks the number first and turns the result
 * into valid text last, while app_owned_folders keeps the bytes and drops failures. Nothing here
 * creates a folder.
 */
#include "framework/app_directories.hpp"

#include <glib.h>

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "core/posix_path.hpp"
#include "core/text.hpp"
#include "framework/app_folders.hpp"

namespace korvi::fw {
namespace {

namespace path = core::posix_path;

std::string join(std::string_view folder, std::string_view name) {
    const std::string parts[] = {std::string(folder), std::string(name)};
    return path::join(parts);
}

// An environment value that is set, valid UTF-8 and not empty.
std::optional<std::string> environment_text(const char* name) {
    const char* value = g_getenv(name);
    // An empty value counts as unset, so the callers' fallbacks cover it too: TMPDIR set to
    // nothing gives /tmp.
    if (value == nullptr || *value == '\0' || !g_utf8_validate(value, -1, nullptr)) {
        return std::nullopt;
    }
    return std::string(value);
}

std::string home() {
    return g_get_home_dir();
}

// A user folder from the user-dirs settings, else home joined with its usual English name.
std::string user_folder(GUserDirectory which, std::string_view english_name) {
    // GLib answers null for a folder that is not configured. The string belongs to GLib, so it is
    // copied into the result and never freed here.
    if (const char* configured = g_get_user_special_dir(which)) return configured;
    return join(home(), english_name);
}

// The program's data folder, `..` folded away.
std::expected<std::string, std::string> resources() {
    std::string folder = resources_folder();
    // Empty means the link to the running program could not be read.
    if (folder.empty()) return std::unexpected("unknown path");
    return path::normalize(folder);
}

std::expected<std::string, std::string> folder_bytes(std::string_view id, int number) {
    switch (number) {
        case 1:
            return user_folder(G_USER_DIRECTORY_MUSIC, "Music");
        case 2:
            return std::string(g_get_user_cache_dir());
        case 3:
            return std::string(g_get_user_config_dir());
        case 4:
        case 5:
            return std::string(g_get_user_data_dir());
        case 6:
            return user_folder(G_USER_DIRECTORY_DOCUMENTS, "Documents");
        case 7:
            return user_folder(G_USER_DIRECTORY_DOWNLOAD, "Downloads");
        case 8:
            return user_folder(G_USER_DIRECTORY_PICTURES, "Pictures");
        case 9:
            return user_folder(G_USER_DIRECTORY_PUBLIC_SHARE, "Public");
        case 10:
            return user_folder(G_USER_DIRECTORY_VIDEOS, "Videos");
        case 11:
            return resources();
        case 12:
            return environment_text("TMPDIR").value_or("/tmp");
        case 13:
            return join(g_get_user_config_dir(), id);
        case 14:
        case 15:
            return join(g_get_user_data_dir(), id);
        case 16:
            return join(g_get_user_cache_dir(), id);
        case 17:
            return join(join(g_get_user_data_dir(), id), "logs");
        case 18:
            return user_folder(G_USER_DIRECTORY_DESKTOP, "Desktop");
        case 19:
            return environment_text("XDG_BIN_HOME").value_or(join(home(), ".local/bin"));
        case 20:
            return join(g_get_user_data_dir(), "fonts");
        case 21:
            return home();
        case 22: {
            // Read straight from the environment because GLib's own getter falls back to the cache
            // folder when the variable is unset; here that case has to fail.
            auto runtime = environment_text("XDG_RUNTIME_DIR");
            if (!runtime) return std::unexpected("unknown path");
            return *runtime;
        }
        case 23:
            return user_folder(G_USER_DIRECTORY_TEMPLATES, "Templates");
        default:
            return std::unexpected("unknown directory");
    }
}

}  // namespace

std::expected<std::string, std::string> known_folder(const AppContext& context, double number) {
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well. What passes is a whole number that casts to int exactly: 17.0 becomes 17, while 17.5
    // and 24 are refused.
    if (!(number >= 1 && number <= 23) || std::floor(number) != number) {
        return std::unexpected("unknown directory");
    }
    auto folder = folder_bytes(context.identifier, static_cast<int>(number));
    if (!folder) return folder;
    return core::lossy_utf8(*folder);
}

std::vector<std::string> app_owned_folders(std::string_view identifier) {
    std::vector<std::string> folders;
    // App config, app data (local data is the same folder), app cache, resources.
    for (int number : {13, 14, 16, 11}) {
        // Of these four only 11 can fail, so the list holds three or four folders, with resources
        // last when present.
        if (auto folder = folder_bytes(identifier, number)) folders.push_back(std::move(*folder));
    }
    return folders;
}

}  // namespace korvi::fw
