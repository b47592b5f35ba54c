#include "shared_signin/lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "support.hpp"

namespace korvi::shared_signin {
namespace {

using namespace std::chrono_literals;
using testing::LockHolder;
using testing::TempDir;

constexpr auto kShortWait = 300ms;

// Sets a file's modification time `age` before now (negative: in the future).
void age_file(const std::filesystem::path& path, std::chrono::seconds age) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timespec times[2] = {now, now};
    times[1].tv_sec -= age.count();
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(DeviceLock, TakesWritesPidAndReleasesWithItsScope) {
    TempDir temp;
    auto dir = temp / "a" / "b" / "signin";  // missing parents are made too
    {
        auto lock = acquire_device_lock(dir, kShortWait);
        ASSERT_TRUE(lock.has_value());
        EXPECT_TRUE(lock->held());
        EXPECT_EQ(lock->path(), dir / "device.lock");
        EXPECT_EQ(testing::read_file(dir / "device.lock"), std::to_string(::getpid()) + "\n");
        EXPECT_EQ(mode_of(dir), 0700u);

        // Held: a second acquirer in this process waits and gives up.
        auto second = acquire_device_lock(dir, kShortWait);
        ASSERT_FALSE(second.has_value());
        EXPECT_EQ(second.error().kind, LockError::Kind::TimedOut);

        // Moving hands the file over; only the new owner removes it.
        DeviceLock moved = std::move(*lock);
        EXPECT_FALSE(lock->held());
        release_device_lock(*lock);
        EXPECT_TRUE(std::filesystem::exists(dir / "device.lock"));
        release_device_lock(moved);
        EXPECT_FALSE(moved.held());
        EXPECT_FALSE(std::filesystem::exists(dir / "device.lock"));

        // A second release removes nothing, not even another holder's file.
        testing::write_file(dir / "device.lock", "other\n");
        release_device_lock(moved);
        EXPECT_TRUE(std::filesystem::exists(dir / "device.lock"));
        std::filesystem::remove(dir / "device.lock");

        auto scoped = acquire_device_lock(dir, kShortWait);
        ASSERT_TRUE(scoped.has_value());
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "device.lock"));
}

TEST(DeviceLock, RacingProcessesLoseNoUpdateOfTheGuardedFile) {
    constexpr int kProcesses = 6;
    constexpr int kRounds = 20;
    TempDir temp;
    auto dir = temp / "signin";
    auto counter = temp / "counter";
    testing::write_file(counter, "0");
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Read, pause, write back: without the lock the pause lets updates be lost.
            for (int round = 0; round < kRounds; ++round) {
                auto lock = acquire_device_lock(dir, 120s);
                if (!lock) ::_exit(1);
                int value = std::stoi(testing::read_file(counter));
                std::this_thread::sleep_for(1ms);
                testing::write_file(counter, std::to_string(value + 1));
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(testing::read_file(counter), std::to_string(kProcesses * kRounds));
    EXPECT_FALSE(std::filesystem::exists(dir / "device.lock"));
}

TEST(DeviceLock, NarrowsAnExistingDirectoryTo0700) {
    TempDir temp;
    auto dir = temp / "signin";
    std::filesystem::create_directory(dir);
    ::chmod(dir.c_str(), 0755);
    ASSERT_TRUE(acquire_device_lock(dir, kShortWait).has_value());
    EXPECT_EQ(mode_of(dir), 0700u);
}

TEST(DeviceLock, AnotherProcessHoldingItMakesUsWaitTheWholeWait) {
    TempDir temp;
    LockHolder holder(temp.path());
    ASSERT_TRUE(holder.held());
    auto start = std::chrono::steady_clock::now();
    auto lock = acquire_device_lock(temp.path(), 3s);
    auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(lock.has_value());
    EXPECT_EQ(lock.error().kind, LockError::Kind::TimedOut);
    EXPECT_GE(waited, 3s);
    EXPECT_LT(waited, 30s);  // generous: only a runaway wait fails here
}

TEST(DeviceLock, TakenAsSoonAsTheOtherHolderLetsGo) {
    TempDir temp;
    LockHolder holder(temp.path());
    ASSERT_TRUE(holder.held());
    std::thread releaser([&] {
        std::this_thread::sleep_for(300ms);
        holder.release();
    });
    auto lock = acquire_device_lock(temp.path(), 60s);
    releaser.join();
    ASSERT_TRUE(lock.has_value());
    EXPECT_EQ(testing::read_file(temp / "device.lock"), std::to_string(::getpid()) + "\n");
}

TEST(DeviceLock, JudgesAnExistingFileByItsAge) {
    struct Case {
        std::chrono::seconds age;
        bool taken;
    };
    for (auto [age, taken] : {Case{19s, false}, Case{21s, true}, Case{-3600s, false}}) {
        TempDir temp;
        testing::write_file(temp / "device.lock", "4242\n");
        age_file(temp / "device.lock", age);
        auto lock = acquire_device_lock(temp.path(), kShortWait);
        EXPECT_EQ(lock.has_value(), taken) << "age " << age.count() << " s";
        if (!taken) {
            EXPECT_EQ(lock.error().kind, LockError::Kind::TimedOut);
            EXPECT_EQ(testing::read_file(temp / "device.lock"), "4242\n");
        }
    }
}

// A leftover of a run under sudo, say: inside our own folder it ages out like any other.
TEST(DeviceLock, ALockFileOfAnotherOwnerIsJudgedByItsAge) {
    for (auto [age, taken] : {std::pair{21s, true}, std::pair{19s, false}}) {
        TempDir temp;
        testing::write_file(temp / "device.lock", "4242\n");
        ASSERT_EQ(::chown((temp / "device.lock").c_str(), 12345, 12345), 0);
        age_file(temp / "device.lock", age);
        auto lock = acquire_device_lock(temp.path(), kShortWait);
        ASSERT_EQ(lock.has_value(), taken) << "age " << age.count() << " s";
        if (taken) {
            EXPECT_EQ(testing::read_file(temp / "device.lock"), std::to_string(::getpid()) + "\n");
        } else {
            EXPECT_EQ(lock.error().kind, LockError::Kind::TimedOut);
            EXPECT_EQ(testing::read_file(temp / "device.lock"), "4242\n");
        }
    }
}

TEST(DeviceLock, StaleEntryThatCannotBeRemovedStillEndsWithinTheWait) {
    TempDir temp;
    // A non-empty directory in the lock file's place: old, yet unlink always fails.
    std::filesystem::create_directories(temp / "device.lock" / "inside");
    age_file(temp / "device.lock", 3600s);
    auto start = std::chrono::steady_clock::now();
    auto lock = acquire_device_lock(temp.path(), kShortWait);
    ASSERT_FALSE(lock.has_value());
    EXPECT_EQ(lock.error().kind, LockError::Kind::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST(DeviceLock, RefusesPathsThatAreNotOurOwn) {
    struct Case {
        const char* what;
        std::function<std::filesystem::path(const std::filesystem::path&)> prepare;
    };
    const Case cases[] = {
        {"directory is a symbolic link", testing::linked_directory},
        {"directory owned by another user", testing::foreign_directory},
        {"lock file is a symbolic link",
         [](const std::filesystem::path& root) {
             std::filesystem::create_directory(root / "d");
             testing::write_file(root / "target", "");
             std::filesystem::create_symlink(root / "target", root / "d" / "device.lock");
             return root / "d";
         }},
        {"directory cannot be made",
         [](const std::filesystem::path& root) {
             testing::write_file(root / "file", "");
             return root / "file" / "signin";
         }},
        {"path is a file",
         [](const std::filesystem::path& root) {
             testing::write_file(root / "plain", "");
             return root / "plain";
         }},
    };
    for (const auto& c : cases) {
        TempDir temp;
        auto dir = c.prepare(temp.path());
        auto lock = acquire_device_lock(dir, kShortWait);
        ASSERT_FALSE(lock.has_value()) << c.what;
        EXPECT_EQ(lock.error().kind, LockError::Kind::Io) << c.what;
        EXPECT_FALSE(lock.error().text.empty()) << c.what;
    }
}

}  // namespace
}  // namespace korvi::shared_signin
