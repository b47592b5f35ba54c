#pragma once
#include <sys/types.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace korvi::shared_signin {

// A lock file as it was judged: which file it was, and its modification time.
struct JudgedLockFile {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    bool is_link = false;
};

// The file standing at `path` (a link is not followed), or none when it is gone.
std::optional<JudgedLockFile> look_at_lock_file(const std::filesystem::path& path);

// Stale: modified more than `stale_age` before the wall clock's now. A time that cannot be
// read or lies in the future is never stale.
bool is_stale(const JudgedLockFile& judged, std::chrono::nanoseconds stale_age);

enum class StaleRemoval {
    Removed,     // the judged file is gone (removed here, or by someone else meanwhile)
    Replaced,    // another file took the name since: left where it is
    NotRemoved,  // still there: it could not be removed, or another of our processes is
                 // removing it right now
};

// Removes the stale lock file at `path`, but only while the path still names the very file
// that was judged (same device, inode and modification time). Two waiters that judged the
// same dead holder's file would otherwise race: the first removes it and creates its own
// lock, the second then removes that fresh lock instead and takes the lock as well.
StaleRemoval remove_stale_lock(const std::filesystem::path& path, const JudgedLockFile& judged);

}  // namespace korvi::shared_signin
