#include "shared_signin/stale_lock.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "shared_signin/lock.hpp"
#include "support.hpp"

namespace korvi::shared_signin {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;
namespace fs = std::filesystem;

// Sets a file's modification time `age` before now.
void age_file(const fs::path& path, std::chrono::seconds age) {
    timespec times[2] = {{0, UTIME_OMIT}, {}};
    clock_gettime(CLOCK_REALTIME, &times[1]);
    times[1].tv_sec -= age.count();
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A lock file naming `pid` as its holder, last written an hour ago.
void write_hour_old_lock(const fs::path& lock, const std::string& pid) {
    testing::write_file(lock, pid + "\n");
    age_file(lock, 3600s);
}

TEST(StaleLockRemoval, RemovesOnlyTheVeryFileThatWasJudged) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& lock)> meanwhile;
        StaleRemoval expected;
        bool judged_file_stays;  // else the path names nothing afterwards
    };
    const Case cases[] = {
        {"unchanged", [](const fs::path&) {}, StaleRemoval::Removed, false},
        {"already removed by someone else", [](const fs::path& lock) { fs::remove(lock); },
         StaleRemoval::Removed, false},
        // Another waiter removed it and took the lock with a fresh file.
        {"replaced by a new file under the name",
         [](const fs::path& lock) {
             testing::write_file(lock.string() + ".new", "2\n");
             fs::rename(lock.string() + ".new", lock);
         },
         StaleRemoval::Replaced, true},
        // The same, where the new file may well get the freed inode number.
        {"removed and created afresh",
         [](const fs::path& lock) {
             fs::remove(lock);
             testing::write_file(lock, "2\n");
         },
         StaleRemoval::Replaced, true},
        {"the same file, modified since",
         [](const fs::path& lock) {
             ASSERT_EQ(::utimensat(AT_FDCWD, lock.c_str(), nullptr, 0), 0);
         },
         StaleRemoval::Replaced, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        const fs::path lock = temp / "device.lock";
        write_hour_old_lock(lock, "1");
        auto judged = look_at_lock_file(lock);
        ASSERT_TRUE(judged);
        ASSERT_TRUE(is_stale(*judged, 20s));

        c.meanwhile(lock);
        EXPECT_EQ(remove_stale_lock(lock, *judged), c.expected);
        EXPECT_EQ(fs::exists(lock), c.judged_file_stays);
        if (c.judged_file_stays) {
            EXPECT_FALSE(is_stale(*look_at_lock_file(lock), 20s));
        }
    }
}

TEST(StaleLockRemoval, AFileAnotherOfOurWaitersIsRemovingIsLeftToIt) {
    TempDir temp;
    const fs::path lock = temp / "device.lock";
    write_hour_old_lock(lock, "1");
    auto judged = look_at_lock_file(lock);
    ASSERT_TRUE(judged);
    const int busy = ::open(temp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    EXPECT_EQ(remove_stale_lock(lock, *judged), StaleRemoval::NotRemoved);
    EXPECT_TRUE(fs::exists(lock));
    ::close(busy);
    EXPECT_EQ(remove_stale_lock(lock, *judged), StaleRemoval::Removed);
    EXPECT_FALSE(fs::exists(lock));
}

// Processes that all find the same dead holder's lock file at once: each in turn must be the
// only holder. A holder records itself with an exclusive file of its own; finding one
// already there means two held the lock together.
TEST(StaleLockRemoval, ProcessesRacingOverAStaleLockNeverHoldItTogether) {
    constexpr int kRounds = 150;
    constexpr int kProcesses = 8;
    int overlaps = 0, holders = 0, failures = 0;
    for (int round = 0; round < kRounds; ++round) {
        TempDir temp;
        const fs::path dir = temp / "signin";
        const fs::path holder = temp / "holder";
        fs::create_directory(dir);
        write_hour_old_lock(dir / "device.lock", "99999");

        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(start[1]);
                char go;
                (void)::read(start[0], &go, 1);  // all begin together, at the pipe's end
                // No wait: each one makes its one burst of attempts over the stale file.
                auto lock = acquire_device_lock(dir, 0s);
                if (!lock) ::_exit(lock.error().kind == LockError::Kind::TimedOut ? 1 : 3);
                const int mine = ::open(holder.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                if (mine < 0) ::_exit(2);
                std::this_thread::sleep_for(2ms);
                ::close(mine);
                ::unlink(holder.c_str());
                release_device_lock(*lock);  // _exit runs no destructor
                ::_exit(0);
            }
            children.push_back(pid);
        }
        ::close(start[0]);
        ::close(start[1]);
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (code == 0) ++holders;
            if (code == 2) ++overlaps;
            if (code != 0 && code != 1 && code != 2) ++failures;
        }
        EXPECT_FALSE(fs::exists(dir / "device.lock"));
    }
    EXPECT_EQ(overlaps, 0) << "of " << kRounds * kProcesses << " processes";
    EXPECT_GE(holders, kRounds);  // someone took the stale lock every round
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace korvi::shared_signin
