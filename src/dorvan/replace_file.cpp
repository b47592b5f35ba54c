#include "dorvan/replace_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "core/files.hpp"
#include "core/os_error.hpp"

namespace korvi::dorvan {

namespace fs = std::filesystem;
using core::os_failure;
using core::UniqueFd;

namespace {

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
            if (moved > 0) {
                auto written = core::write_all(to, {buffer, static_cast<std::size_t>(moved)});
                if (!written) return std::unexpected(written.error());
            }
        }
        if (moved == 0) return {};
        if (moved < 0 && errno != EINTR) return std::unexpected(errno);
    }
}

// A temporary file beside the destination, removed again unless it was renamed away.
class TemporaryFile {
  public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        fd_.reset();
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    // Creates a new file named after `dest` (hidden, and not ending like an AppImage, so a
    // listing never shows it). O_EXCL never follows a link nor reuses a file that is there.
    int create(const fs::path& dest, mode_t mode) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::uint32_t tag = 0;
            if (::getrandom(&tag, sizeof tag, 0) != sizeof tag) tag ^= ::getpid() + attempt;
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, ".%08x.part", tag);
            fs::path candidate = dest.parent_path() / ("." + dest.filename().native() + suffix);
            UniqueFd fd(::open(candidate.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (fd) {
                fd_ = std::move(fd);
                path_ = std::move(candidate);
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }
    int fd() const { return fd_.get(); }
    int close_checked() { return fd_.close_checked(); }

    // Renames the file over `dest`; from then on it is no longer ours to remove.
    int rename_over(const fs::path& dest) {
        if (::rename(path_.c_str(), dest.c_str()) != 0) return errno;
        path_.clear();
        return 0;
    }

  private:
    UniqueFd fd_;
    fs::path path_;
};

}  // namespace

std::expected<void, std::string> replace_with_copy(const fs::path& from, const fs::path& dest,
                                                   mode_t mode) {
    UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source) return os_failure(errno);
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) return os_failure(errno);
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(std::string("the staged file is not a regular file"));
    }

    TemporaryFile copy;
    if (int err = copy.create(dest, info.st_mode & 0777); err != 0) return os_failure(err);
    if (auto copied = copy_bytes(source.get(), copy.fd()); !copied) {
        return os_failure(copied.error());
    }
    if (::fchmod(copy.fd(), mode) != 0) return os_failure(errno);
    // On disk before it takes the name: a crash just after the rename must not leave an
    // empty file where the old one was.
    if (::fsync(copy.fd()) != 0) return os_failure(errno);
    if (int err = copy.close_checked(); err != 0) return os_failure(err);
    if (int err = copy.rename_over(dest); err != 0) return os_failure(err);
    return {};
}

}  // namespace korvi::dorvan
