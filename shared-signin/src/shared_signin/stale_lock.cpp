#include "shared_signin/stale_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/unique_fd.hpp"

namespace korvi::shared_signin {
namespace {

using core::UniqueFd;

std::chrono::nanoseconds since_epoch(const timespec& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

bool same_file(const JudgedLockFile& a, const JudgedLockFile& b) {
    return a.device == b.device && a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
}

}  // namespace

std::optional<JudgedLockFile> look_at_lock_file(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return JudgedLockFile{.device = info.st_dev,
                          .inode = info.st_ino,
                          .modified = info.st_mtim,
                          .is_link = S_ISLNK(info.st_mode)};
}

bool is_stale(const JudgedLockFile& judged, std::chrono::nanoseconds stale_age) {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    return since_epoch(now) - since_epoch(judged.modified) > stale_age;
}

StaleRemoval remove_stale_lock(const std::filesystem::path& path, const JudgedLockFile& judged) {
    // The check and the removal are two steps, so another waiter could still create its
    // fresh lock in between. Among our own processes that cannot happen: each takes an
    // advisory lock on the directory across both steps, and one that finds it taken leaves
    // the file to whoever holds it and waits as for a fresh lock. The other applications
    // that share this directory remove stale files their own way, without it, so the
    // protocol itself (exclusive creation, a pid line, 20 s of age) cannot close the window
    // between them and us; this only keeps it as narrow as the two steps.
    UniqueFd dir(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir && ::flock(dir.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        return StaleRemoval::NotRemoved;
    }

    // The inode alone is not enough: a freed inode number is often given to the next new
    // file at once. A new lock file has a fresh modification time, unlike the judged one.
    auto current = look_at_lock_file(path);
    if (!current) return StaleRemoval::Removed;
    if (!same_file(*current, judged)) return StaleRemoval::Replaced;
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return StaleRemoval::Removed;
    return StaleRemoval::NotRemoved;
}  // closing the directory lets its advisory lock go

}  // namespace korvi::shared_signin
