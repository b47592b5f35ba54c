// The one catalogue slot shared by every window: while one window stages, the others'
// download commands are refused and change nothing.
#include "dorvan/download_owner.hpp"

#include <gtest/gtest.h>

#include <future>

#include "dorvan/dorvan_commands.hpp"
#include "fixtures.hpp"

namespace korvi::dorvan {
namespace {

using namespace korvi::dorvan::test_support;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Ownership goes by these labels, so the two must differ.
constexpr std::string_view kFirst = "main";
constexpr std::string_view kSecond = "private-2";

// The test framework builds a new fixture for each test, so a test starts with an unowned slot and
// its own temporary folders.
class DownloadOwner : public InstallerTest {
  protected:
    // Announces the exact size and sends everything in one chunk, which leaves a complete download
    // ready to install. A failed assertion here ends this helper but not the test that called it.
    void stage(std::string_view window, std::string_view name, const std::string& bytes) {
        ASSERT_TRUE(dorvan_begin(slot, window, name, bytes.size()));
        ASSERT_TRUE(dorvan_chunk(slot, window, base64(bytes)));
    }

    // The staging folder must exist, since the directory iterator throws otherwise. The names are
    // sorted because a directory is listed in no fixed order.
    std::vector<std::string> staged_names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(staging)) {
            names.push_back(entry.path().filename());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every refused step of `window` leaves the first window's staging as it was.
    void expect_refused_everything(std::string_view window) {
        const std::string refusal(kOtherWindowsDownload);
        // A new name and the very name being staged: the refusal depends on the window, and a
        // begin with the same name must not truncate the first window's file.
        for (const char* name : {"other.AppImage", "first.AppImage"}) {
            EXPECT_EQ(dorvan_begin(slot, window, name, 3).error(), refusal) << name;
        }
        EXPECT_EQ(dorvan_chunk(slot, window, base64("mixed in")).error(), refusal);
        // Invalid base64 gets the ownership refusal and not "bad base64", so the owner is checked
        // ahead of the data.
        EXPECT_EQ(dorvan_chunk(slot, window, "not base64!").error(), refusal);
        EXPECT_EQ(dorvan_install(slot, window, std::nullopt).error(), refusal);
        EXPECT_EQ(dorvan_cancel(slot, window).error(), refusal);

        // These values assume that the caller staged the ten bytes "first part" as first.AppImage
        // from kFirst. File, folder and slot are all compared, because a refused command could
        // disturb any of them.
        EXPECT_EQ(read_file(staging / "first.AppImage"), "first part");
        EXPECT_EQ(staged_names(), std::vector<std::string>{"first.AppImage"});
        EXPECT_EQ(*slot.path, staging / "first.AppImage");
        EXPECT_EQ(slot.received, 10u);
        EXPECT_EQ(slot.total, 10u);
        EXPECT_EQ(slot.owner, kFirst);
    }
};

TEST_F(DownloadOwner, AnotherWindowIsRefusedWhileOneStagesAndItsOwnStepsGoOn) {
    stage(kFirst, "first.AppImage", "first part");
    expect_refused_everything(kSecond);

    auto installed = dorvan_install(slot, kFirst, std::nullopt);
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(read_file(apps / "first.AppImage"), "first part");
    // A successful install gives up the ownership by itself, without a cancel.
    EXPECT_FALSE(slot.owner.has_value());

    // Free again: the other window's download goes through.
    stage(kSecond, "second.AppImage", "second");
    EXPECT_EQ(slot.owner, kSecond);
    // The roles are now reversed: the former owner is refused like any other window.
    EXPECT_EQ(dorvan_chunk(slot, kFirst, base64("x")).error(), kOtherWindowsDownload);
}

TEST_F(DownloadOwner, TheSlotIsFreedByACancelAFailedInstallOrTheWindowsEnd) {
    // `end_it` is handed the slot, so the functions need not capture the fixture.
    // `staged_file_stays` records the one difference: a failed install frees the slot but leaves
    // the file on disk, while a cancel and a closed window remove it.
    struct Case {
        const char* what;
        std::function<void(DorvanSlot&)> end_it;
        bool staged_file_stays;
    };
    const Case cases[] = {
        {"cancel", [](DorvanSlot& s) { ASSERT_TRUE(dorvan_cancel(s, kFirst)); }, false},
        {"failed install",
         [](DorvanSlot& s) { EXPECT_FALSE(dorvan_install(s, kFirst, std::nullopt)); }, true},
        {"window closed", [](DorvanSlot& s) { release_window_staging(s, kFirst); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stage(kFirst, "first.exe", "first part");  // ".exe" is not installed: a failure
        c.end_it(slot);
        EXPECT_FALSE(slot.owner.has_value());
        EXPECT_FALSE(slot.path.has_value());
        EXPECT_EQ(fs::exists(staging / "first.exe"), c.staged_file_stays);
        // An empty owner alone would not show that the slot works again, so another window stages
        // a full download. Its cancel then leaves the slot free for the next case.
        stage(kSecond, "second.AppImage", "second");
        ASSERT_TRUE(dorvan_cancel(slot, kSecond));
        // Clears the file left by the failed install, so that the next case starts without it.
        fs::remove_all(staging);
    }
}

TEST_F(DownloadOwner, AnotherWindowsEndLeavesTheStagingAlone) {
    stage(kFirst, "first.AppImage", "first part");
    // Closing a window that does not own the slot must change nothing.
    release_window_staging(slot, kSecond);
    expect_refused_everything(kSecond);
}

// The file stays the owner's until its install has answered: another window's begin of the
// same name would otherwise replace the file being installed.
TEST_F(DownloadOwner, TheSlotStaysTheOwnersWhileItsInstallRuns) {
    const fs::path go_on = tmp / "go-on";
    write_script(tmp / "bin" / "pkexec", "while [ ! -e '" + go_on.string() +
                                             "' ]; do sleep 0.02; done\n"
                                             "exit 0\n");
    stage(kFirst, "first.deb", "first part");
    // The explicit policy matters: a deferred call would not start before get(), and the wait
    // below would run out.
    auto install = std::async(std::launch::async,
                              [this] { return dorvan_install(slot, kFirst, std::nullopt); });
    // An empty path with the owner still set marks a running install. The lock is needed because
    // the install thread changes the slot meanwhile.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(slot.mutex);
        return !slot.path.has_value();  // the install has taken the file
    }));
    // The path is already empty here, so it must be the owner that keeps the other window out.
    EXPECT_EQ(dorvan_begin(slot, kSecond, "first.deb", 3).error(), kOtherWindowsDownload);
    EXPECT_EQ(read_file(staging / "first.deb"), "first part");
    // Nor does the owner's window closing meanwhile hand the slot over early.
    release_window_staging(slot, kFirst);
    EXPECT_EQ(dorvan_begin(slot, kSecond, "first.deb", 3).error(), kOtherWindowsDownload);
    EXPECT_EQ(read_file(staging / "first.deb"), "first part");

    // Lets the script end with status 0, which becomes the answer's "exit" value.
    write_file(go_on, "");
    auto answer = install.get();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->json, R"({"exit":0})");
    // The same call that was refused twice above succeeds once the install has answered.
    EXPECT_TRUE(dorvan_begin(slot, kSecond, "first.deb", 3));
}

}  // namespace
}  // namespace korvi::dorvan
