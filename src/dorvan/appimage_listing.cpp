#include "dorvan/appimage_listing.hpp"

#include <dirent.h>

#include <cerrno>
#include <memory>

#include "core/text.hpp"
#include "dorvan/home_apps.hpp"

namespace korvi::dorvan {

namespace {

bool is_version_char(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

fw::Json InstalledApp::to_json() const {
    return {{"key", key}, {"location", location}, {"name", name}, {"version", version}};
}

std::string appimage_version(std::string_view file_name) {
    std::size_t pos = 0;
    while (pos < file_name.size()) {
        if (!is_version_char(file_name[pos])) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < file_name.size() && is_version_char(file_name[end])) ++end;
        std::string_view piece = file_name.substr(pos, end - pos);
        if (piece.front() != '.' && piece.find('.') != std::string_view::npos) {
            // The piece starts with a digit, so only trailing dots need to go.
            return std::string(piece.substr(0, piece.find_last_not_of('.') + 1));
        }
        pos = end;
    }
    return {};
}

std::string appimage_name(std::string_view file_name) {
    return std::string(file_name.substr(0, file_name.find(".AppImage")));
}

std::vector<InstalledApp> list_installed_appimages() {
    std::vector<InstalledApp> apps;
    const auto folder = applications_folder();
    if (!folder) return apps;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder->c_str()));
    if (!dir) return apps;

    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) break;  // the end, or a listing error: keep what we have
        const std::string_view raw = entry->d_name;
        if (raw == "." || raw == "..") continue;
        std::string file_name = core::lossy_utf8(raw);
        // Folders and other entry types so named are listed too.
        if (!core::ends_with_ignoring_ascii_case(file_name, ".appimage")) continue;
        apps.push_back(InstalledApp{.key = file_name,
                                    .location = core::path_text(*folder / raw),
                                    .name = appimage_name(file_name),
                                    .version = appimage_version(file_name)});
    }
    return apps;
}

}  // namespace korvi::dorvan
