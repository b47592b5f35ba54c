#include "main/update_commands.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "main/update_exit.hpp"
#include "tests/dorvan/fixtures.hpp"

namespace korvi::shell {
namespace {

using namespace korvi::dorvan::test_support;
namespace fs = std::filesystem;

// An application that records the events it is asked to send and the exit requests it
// gets. `accepts_exit` false plays a main loop that is already gone.
class ExitRecordingApp : public fw::App {
  public:
    struct Event {
        std::string name, payload;
    };
    std::atomic<bool> accepts_exit = true;
    std::function<void(int)> on_exit;
    std::function<void()> on_cleanup;

    [[noreturn]] void run() override { std::abort(); }
    const fw::AppContext& context() const override { return context_; }
    std::expected<std::shared_ptr<fw::Window>, std::string> create_window(
        fw::WindowConfig) override {
        return std::unexpected(std::string("no windows here"));
    }
    std::shared_ptr<fw::Window> get_window(std::string_view) override { return nullptr; }
    void emit(std::string_view event, const fw::Answer& payload) override {
        std::lock_guard lock(mutex_);
        events_.push_back({std::string(event), payload.json});
    }
    bool request_exit(int code) override {
        {
            std::lock_guard lock(mutex_);
            exit_codes_.push_back(code);
        }
        if (on_exit) on_exit(code);
        return accepts_exit;
    }
    void pre_exit_cleanup() override {
        if (on_cleanup) on_cleanup();
    }

    std::vector<Event> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<int> exit_codes() {
        std::lock_guard lock(mutex_);
        return exit_codes_;
    }

  private:
    fw::AppContext context_;
    std::mutex mutex_;
    std::vector<Event> events_;
    std::vector<int> exit_codes_;
};

// Exit threads outlive a test's scope, so their application never goes away.
ExitRecordingApp& shared_app() {
    static auto* app = new ExitRecordingApp;
    return *app;
}

class UpdateCommands : public ::testing::Test {
  protected:
    TempDir tmp;
    ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
    ScopedEnv path{"PATH", (tmp / "bin").string() + ":/usr/bin:/bin"};
    ExitRecordingApp app;
    dorvan::UpdateSlot slot;
    fs::path folder = tmp / "korvi-update";

    void SetUp() override { fs::create_directories(tmp / "bin"); }

    void stage(std::string_view name, const std::string& bytes,
               std::optional<std::uint64_t> total = std::nullopt) {
        ASSERT_TRUE(update_begin(slot, name, total));
        ASSERT_TRUE(update_chunk(app, slot, base64(bytes)));
    }
};

TEST_F(UpdateCommands, EverySuccessfulChunkSendsOneProgressEvent) {
    auto begun = update_begin(slot, "C:\\dl\\Korvi Setup.exe", 3);
    ASSERT_TRUE(begun) << begun.error();
    EXPECT_EQ(begun->json, fw::Json((folder / "KorviSetup.exe").string()).dump());

    EXPECT_EQ(update_chunk(app, slot, base64("a"))->json, "1");
    EXPECT_EQ(update_chunk(app, slot, "")->json, "1");  // no byte, still an event
    EXPECT_EQ(update_chunk(app, slot, "Q!").error(), "bad base64");
    EXPECT_EQ(update_chunk(app, slot, base64("bcd"))->json, "4");
    ASSERT_TRUE(update_begin(slot, "next.AppImage", std::nullopt));
    EXPECT_EQ(update_chunk(app, slot, base64("xy"))->json, "2");

    const std::vector<std::string> expected = {
        R"({"received":1,"total":3,"percent":33})",
        R"({"received":1,"total":3,"percent":33})",
        R"({"received":4,"total":3,"percent":100})",
        R"({"received":2,"total":0,"percent":-1})",
    };
    const auto events = app.events();
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].name, "korvi://update-progress");
        EXPECT_EQ(events[i].payload, expected[i]);
    }
}

TEST_F(UpdateCommands, FailedChunksSendNoEvent) {
    EXPECT_EQ(update_chunk(app, slot, base64("a")).error(), "no download in progress");
    ASSERT_TRUE(update_begin(slot, "x.exe", std::nullopt));
    fs::remove(folder / "x.exe");
    EXPECT_EQ(update_chunk(app, slot, base64("a")).error(),
              "No such file or directory (os error 2)");
    EXPECT_TRUE(app.events().empty());
}

TEST_F(UpdateCommands, InstallChecksTheStagedFileAndLeavesTheSlotAlone) {
    EXPECT_EQ(update_install(app, slot).error(), "no download in progress");

    struct Case {
        std::string what;
        std::optional<std::uint64_t> total;
        std::string bytes;
        std::optional<std::size_t> file_size_after;  // changed on disk after staging
        std::string failure;
    };
    const Case cases[] = {
        {"nothing received", std::nullopt, "", std::nullopt, "incomplete download"},
        {"short of the total", 100, std::string(90, 'x'), std::nullopt, "size mismatch"},
        {"beyond the total", 80, std::string(90, 'x'), std::nullopt, "size mismatch"},
        {"file changed on disk", 100, std::string(100, 'x'), 90, "incomplete download"},
        {"file short of received and total", 100, std::string(90, 'x'), 50, "incomplete download"},
        {"file gone", std::nullopt, "abc", 0, "incomplete download"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stage("Tool.AppImage", c.bytes, c.total);
        if (c.file_size_after == 0u) {
            fs::remove(folder / "Tool.AppImage");
        } else if (c.file_size_after) {
            fs::resize_file(folder / "Tool.AppImage", *c.file_size_after);
        }
        EXPECT_EQ(update_install(app, slot).error(), c.failure);
        EXPECT_EQ(slot.path, folder / "Tool.AppImage");
        EXPECT_EQ(slot.received, c.bytes.size());
        EXPECT_EQ(slot.total, c.total.value_or(0));
    }
    EXPECT_TRUE(app.exit_codes().empty());
}

TEST_F(UpdateCommands, AnInstallerThatCannotStartKeepsTheShellRunning) {
    stage("tool.deb", "package");  // xdg-open is nowhere on PATH
    ScopedEnv empty_path("PATH", (tmp / "bin").string());
    EXPECT_EQ(update_install(app, slot).error(),
              "Failed to start installer: No such file or directory (os error 2)");
    stage("Setup.exe", "MZ");  // not executable
    EXPECT_EQ(update_install(app, slot).error(),
              "Failed to start installer: Permission denied (os error 13)");
    EXPECT_EQ(slot.path, folder / "Setup.exe");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the exit delay
    EXPECT_TRUE(app.exit_codes().empty());
}

// The body of a script stand-in for an installer: records its arguments and where its
// output goes, then writes to both.
std::string recording_script(const fs::path& log) {
    const std::string file = log.string();
    return "out=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2)\n"
           "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo \"$out\"; echo \"$err\"; } > "
           "'" +
           file + ".tmp'\nmv '" + file + ".tmp' '" + file + "'\necho noise; echo noise >&2\n";
}

TEST_F(UpdateCommands, AStartedInstallerIsAnsweredAtOnceAndTheShellExitsWithZero) {
    ExitRecordingApp& lasting_app = shared_app();
    const fs::path log = tmp / "installer.log";
    write_script(tmp / "bin" / "xdg-open", recording_script(log));

    struct Case {
        std::string name;
        std::string expected_args;  // one per line
    };
    const Case cases[] = {
        {"Setup.EXE", "/S\n/UPDATE\n/R\n"},
        {"pkg.msi", "/S\n/UPDATE\n/R\n"},
        {"Tool.AppImage", ""},
        {"tool.deb", (folder / "tool.deb").string() + "\n"},
    };
    std::size_t installs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = "#!/bin/sh\n" + recording_script(log);
        ASSERT_TRUE(update_begin(slot, c.name, script.size()));
        ASSERT_TRUE(update_chunk(lasting_app, slot, base64(script)));
        // Windows installers only start where the system can run them: allow it here.
        if (c.name.ends_with(".EXE") || c.name.ends_with(".msi")) {
            fs::permissions(folder / c.name, fs::perms::owner_all);
        }
        auto answer = update_install(lasting_app, slot);
        ASSERT_TRUE(answer) << answer.error();
        ++installs;
        EXPECT_EQ(answer->json, fw::Json((folder / c.name).string()).dump());
        EXPECT_EQ(slot.path, folder / c.name);  // unchanged

        ASSERT_TRUE(wait_for_file(log));
        EXPECT_EQ(read_file(log), c.expected_args + "/dev/null\n/dev/null\n");
        fs::remove(log);
        if (c.name == "Tool.AppImage") {
            EXPECT_EQ(mode_of(folder / c.name), 0755u);
        }
    }
    EXPECT_TRUE(eventually([&] { return lasting_app.exit_codes().size() >= installs; }));
    EXPECT_EQ(lasting_app.exit_codes(), std::vector<int>(installs, 0));
    EXPECT_TRUE(eventually([] { return zombie_children() == 0; }));
}

// Runs `body` in a child process and answers its exit status, or nothing when it has not
// ended within the deadline (it is killed then).
std::optional<int> exit_status_of_child(const std::function<void()>& body,
                                        std::chrono::seconds deadline = std::chrono::seconds(20)) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(99);  // the body was meant to end the process
    }
    int status = 0;
    const bool ended =
        eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; }, deadline);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return std::nullopt;
    }
    return status;
}

TEST(DelayedExit, WithTheMainLoopGoneItCleansUpAndEndsTheProcessWithZero) {
    TempDir tmp;
    const fs::path marker = tmp / "cleaned-up";
    auto status = exit_status_of_child([&] {
        ExitRecordingApp& app = shared_app();
        app.accepts_exit = false;
        app.on_cleanup = [&] { write_file(marker, "yes"); };
        start_delayed_exit(app);
        std::this_thread::sleep_for(std::chrono::seconds(60));
    });
    ASSERT_TRUE(status.has_value()) << "the child did not exit";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(read_file(marker), "yes");
}

TEST(DelayedExit, TheMainLoopFallbackMakesTheSameRequest) {
    auto status = exit_status_of_child([] {
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        ExitRecordingApp& app = shared_app();
        int requested = -1;
        app.on_exit = [&](int code) {
            requested = code;
            g_main_loop_quit(loop);
        };
        schedule_exit_on_main_loop(app);
        g_main_loop_run(loop);
        ::_exit(requested);
    });
    ASSERT_TRUE(status.has_value()) << "the child did not exit";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
}  // namespace korvi::shell
