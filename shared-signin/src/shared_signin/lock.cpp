#include "shared_signin/lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "core/files.hpp"
#include "core/os_error.hpp"
#include "shared_signin/stale_lock.hpp"

namespace korvi::shared_signin {
namespace {

using namespace std::chrono_literals;

constexpr auto kPollInterval = 40ms;
constexpr auto kStaleAge = 20s;

LockError io_error(int err) {
    return {LockError::Kind::Io, core::os_error_text(err)};
}

void write_process_id(int fd) {
    // A failed write leaves an empty or partial file: nobody reads it.
    (void)core::write_all(fd, std::to_string(::getpid()) + "\n");
}

}  // namespace

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)), held_(std::exchange(other.held_, false)) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
    if (this != &other) {
        release_device_lock(*this);
        path_ = std::move(other.path_);
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

DeviceLock::~DeviceLock() {
    release_device_lock(*this);
}

void release_device_lock(DeviceLock& lock) {
    if (!lock.held_) return;
    ::unlink(lock.path_.c_str());  // a failure leaves the file to go stale
    lock.held_ = false;
}

std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir,
                                                         std::chrono::nanoseconds wait) {
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    if (made) return std::unexpected(io_error(made.value()));
    // The directory must be the caller's own: not a symbolic link and owned by this user.
    // Another user could otherwise plant it in a shared temporary directory.
    auto own = core::check_own_folder(dir);
    if (!own) return std::unexpected(io_error(own.error()));
    if (own->is_link || !own->is_ours) return std::unexpected(io_error(EPERM));
    if (!own->is_folder) return std::unexpected(io_error(ENOTDIR));
    (void)core::keep_owner_only(*own);  // a failure is ignored

    auto lock_path = dir / "device.lock";
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        core::UniqueFd fd(::open(lock_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd) {
            write_process_id(fd.get());
            return DeviceLock(lock_path);
        }
        if (errno != EEXIST) return std::unexpected(io_error(errno));

        // The directory is ours and 0700, so a lock file in it is judged by its age alone,
        // whoever owns it (say, a run under sudo left it behind). A link there was not made
        // by any holder: refused.
        auto judged = look_at_lock_file(lock_path);
        if (judged && judged->is_link) return std::unexpected(io_error(EPERM));
        if (judged && is_stale(*judged, kStaleAge)) {
            // Retry at once when it is gone or another file took its place; a stale file
            // that cannot be removed is waited on like a fresh one, so the attempt still
            // ends within the wait.
            if (remove_stale_lock(lock_path, *judged) != StaleRemoval::NotRemoved) continue;
        }
        if (std::chrono::steady_clock::now() - start >= wait)
            return std::unexpected(LockError{LockError::Kind::TimedOut, {}});
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace korvi::shared_signin
