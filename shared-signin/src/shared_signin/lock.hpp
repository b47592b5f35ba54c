#pragma once
#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

namespace korvi::shared_signin {

// The held device lock: the file `device.lock` in the sign-in directory. It is released
// exactly once, when the holder's scope ends (or earlier by `release_device_lock`).
class DeviceLock {
  public:
    explicit DeviceLock(std::filesystem::path path) : path_(std::move(path)), held_(true) {}
    DeviceLock(DeviceLock&& other) noexcept;
    DeviceLock& operator=(DeviceLock&& other) noexcept;
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    ~DeviceLock();

    const std::filesystem::path& path() const { return path_; }
    bool held() const { return held_; }

  private:
    friend void release_device_lock(DeviceLock& lock);
    std::filesystem::path path_;
    bool held_;
};

struct LockError {
    enum class Kind { TimedOut, Io };
    Kind kind;
    std::string text;  // the system error's display text for Io; never shown to the user
};

// Takes the device lock in `dir`, waiting up to `wait` while another holder's fresh lock
// file exists (a lock file older than 20 s is stale and removed). Makes the directory
// (0777, then narrowed to 0700). A directory that is a symbolic link or belongs to another
// user, or a lock path that is a symbolic link, is refused as an Io failure; a lock file of
// another owner is judged by its age like any other. Blocks the calling thread.
std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir,
                                                         std::chrono::nanoseconds wait);

// Removes the lock file if `lock` still holds it; afterwards it holds nothing.
void release_device_lock(DeviceLock& lock);

}  // namespace korvi::shared_signin
