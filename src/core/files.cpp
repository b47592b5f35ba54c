#include "core/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korvi::core {

std::expected<void, int> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::expected<std::string, int> read_regular_file(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd) return std::unexpected(errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::unexpected(errno);
    if (!S_ISREG(info.st_mode)) return std::unexpected(EINVAL);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::unexpected(errno);
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

std::expected<OwnFolderCheck, int> check_own_folder(const std::filesystem::path& folder) {
    // O_PATH with O_NOFOLLOW opens a link itself, so fstat tells a link from a folder.
    OwnFolderCheck check{.fd = UniqueFd(::open(folder.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC))};
    if (!check.fd) return std::unexpected(errno);
    struct stat info {};
    if (::fstat(check.fd.get(), &info) != 0) return std::unexpected(errno);
    check.is_link = S_ISLNK(info.st_mode);
    check.is_folder = S_ISDIR(info.st_mode);
    check.is_ours = info.st_uid == ::geteuid();
    check.mode = info.st_mode & 07777;
    return check;
}

int keep_owner_only(const OwnFolderCheck& folder) {
    if (folder.mode == 0700) return 0;
    // An O_PATH descriptor cannot change modes; the folder itself, opened through it, can.
    UniqueFd opened(::openat(folder.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened || ::fchmod(opened.get(), 0700) != 0) return errno;
    return 0;
}

}  // namespace korvi::core
