#include "dorvan/package_install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/os_error.hpp"
#include "dorvan/home_apps.hpp"
#include "dorvan/process.hpp"
#include "dorvan/text.hpp"
#include "dorvan/unique_fd.hpp"

namespace korvi::dorvan {

namespace fs = std::filesystem;

namespace {

std::unexpected<std::string> os_failure(int err) {
    return std::unexpected(core::os_error_text(err));
}

std::expected<void, int> copy_bytes(int from, int to) {
    bool plain_copy = false;
    for (;;) {
        ssize_t moved = 0;
        if (!plain_copy) {
            moved = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
            if (moved < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                plain_copy = true;  // nothing was copied by the failed call
                continue;
            }
        } else {
            char buffer[1 << 16];
            moved = ::read(from, buffer, sizeof buffer);
            for (ssize_t done = 0; moved > 0 && done < moved;) {
                ssize_t written =
                    ::write(to, buffer + done, static_cast<std::size_t>(moved - done));
                if (written < 0) {
                    if (errno == EINTR) continue;
                    return std::unexpected(errno);
                }
                done += written;
            }
        }
        if (moved == 0) return {};
        if (moved < 0 && errno != EINTR) return std::unexpected(errno);
    }
}

// Copies a regular file (links followed) over `to`, which gets the source's permission bits.
std::expected<void, std::string> copy_regular_file(const fs::path& from, const fs::path& to) {
    UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source) return os_failure(errno);
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) return os_failure(errno);
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(std::string("the staged file is not a regular file"));
    }
    const mode_t mode = info.st_mode & 07777;
    UniqueFd target(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (!target) return os_failure(errno);
    // An existing file keeps its old bits through open: set them as the source has them.
    if (::fchmod(target.get(), mode) != 0) return os_failure(errno);
    if (auto copied = copy_bytes(source.get(), target.get()); !copied) {
        return os_failure(copied.error());
    }
    if (int err = target.close_checked(); err != 0) return os_failure(err);
    return {};
}

std::expected<InstallOutcome, std::string> install_appimage(const fs::path& staged) {
    auto folder = applications_folder();
    if (!folder) return std::unexpected(std::string("no home"));
    std::error_code error;
    fs::create_directories(*folder, error);
    if (error) return os_failure(error.value());

    const fs::path name = staged.filename();
    if (name.empty()) return std::unexpected(std::string("bad name"));
    const fs::path dest = *folder / name;
    if (auto copied = copy_regular_file(staged, dest); !copied) {
        return std::unexpected(std::move(copied.error()));
    }
    ::unlink(staged.c_str());  // the copy is what counts now

    struct stat info {};
    if (::stat(dest.c_str(), &info) != 0) return os_failure(errno);
    if (::chmod(dest.c_str(), 0755) != 0) return os_failure(errno);
    return InstallOutcome{.exit = 0, .path = path_text(dest)};
}

std::expected<InstallOutcome, std::string> install_debian_package(const fs::path& staged) {
    const Program tool{.file = "pkexec",
                       .args = {"apt-get", "install", "-y", staged.native()},
                       .search_path = true};
    // Waits through the user's authentication and the package tool's whole run.
    auto status = run_and_wait(tool);
    if (!status) return os_failure(status.error());
    ::unlink(staged.c_str());  // whatever the tool answered
    return InstallOutcome{.exit = exit_code_of(*status)};
}

}  // namespace

fw::Json InstallOutcome::to_json() const {
    fw::Json answer = {{"exit", exit}};
    if (path) answer["path"] = *path;
    return answer;
}

std::optional<PackageKind> package_kind_of(const fs::path& staged, std::string_view kind) {
    const std::string lower = ascii_lower(path_text(staged));
    if (lower.ends_with(".appimage") || equals_ignoring_ascii_case(kind, "appimage")) {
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
