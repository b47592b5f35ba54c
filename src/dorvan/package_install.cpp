#include "dorvan/package_install.hpp"

#include <unistd.h>

#include <system_error>

#include "core/os_error.hpp"
#include "core/program.hpp"
#include "core/text.hpp"
#include "dorvan/home_apps.hpp"
#include "dorvan/replace_file.hpp"

namespace korvi::dorvan {

namespace fs = std::filesystem;
using core::os_failure;

namespace {

std::expected<InstallOutcome, std::string> install_appimage(const fs::path& staged) {
    auto folder = applications_folder();
    if (!folder) return std::unexpected(std::string("no home"));
    std::error_code error;
    fs::create_directories(*folder, error);
    if (error) return os_failure(error.value());

    const fs::path name = staged.filename();
    if (name.empty()) return std::unexpected(std::string("bad name"));
    const fs::path dest = *folder / name;
    if (auto copied = replace_with_copy(staged, dest, 0755); !copied) {
        return std::unexpected(std::move(copied.error()));
    }
    ::unlink(staged.c_str());  // the copy is what counts now
    return InstallOutcome{.exit = 0, .path = core::path_text(dest)};
}

std::expected<InstallOutcome, std::string> install_debian_package(const fs::path& staged) {
    const core::Program tool{.file = "pkexec",
                             .args = {"apt-get", "install", "-y", staged.native()},
                             .search_path = true};
    // Waits through the user's authentication and the package tool's whole run.
    auto status = core::run_and_wait(tool);
    if (!status) return os_failure(status.error());
    ::unlink(staged.c_str());  // whatever the tool answered
    return InstallOutcome{.exit = status->exit_code()};
}

}  // namespace

fw::Json InstallOutcome::to_json() const {
    fw::Json answer = {{"exit", exit}};
    if (path) answer["path"] = *path;
    return answer;
}

std::optional<PackageKind> package_kind_of(const fs::path& staged, std::string_view kind) {
    const std::string lower = core::ascii_lower(core::path_text(staged));
    if (lower.ends_with(".appimage") || core::equals_ignoring_ascii_case(kind, "appimage")) {
        return PackageKind::AppImage;
    }
    if (lower.ends_with(".deb")) return PackageKind::Debian;
    return std::nullopt;
}

std::expected<InstallOutcome, std::string> install_staged_package(const fs::path& staged,
                                                                  std::string_view kind) {
    const auto found = package_kind_of(staged, kind);
    if (!found) return std::unexpected(std::string("unknown package kind"));
    return *found == PackageKind::AppImage ? install_appimage(staged)
                                           : install_debian_package(staged);
}

}  // namespace korvi::dorvan
