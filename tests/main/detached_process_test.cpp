// Starting programs that the shell does not wait for: korvi_open_app_window.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "main/detached_process.hpp"
#include "main/window_commands.hpp"
#include "tests/support/temp_dir.hpp"

namespace korvi::shell {
namespace {

namespace fs = std::filesystem;

using korvi::testing::TempDir;

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// A program that writes its arguments, one a line, to `log` and ends.
fs::path write_recorder(const fs::path& dir, const fs::path& log) {
    fs::path program = dir / "recorder";
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                           << log.string() << ".part\nmv " << log.string() << ".part "
                           << log.string() << "\n";
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

// Runs the default main context until `done` holds or a generous deadline passes.
template <class Done>
bool iterate_until(Done done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Whether this process has a child, ended or not, that nobody has reaped.
bool has_unreaped_children() {
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

TEST(DetachedProcess, RunsTheProgramWithItsArgumentsAndReapsIt) {
    TempDir dir;
    fs::path log = dir.path() / "args";
    fs::path program = write_recorder(dir.path(), log);
    const std::string argv[] = {"recorder", "two words", "--", "$HOME;x"};
    ASSERT_TRUE(start_detached(program.string(), argv).has_value());
    ASSERT_TRUE(iterate_until([&] { return fs::exists(log); }));
    EXPECT_EQ(read_file(log), "two words\n--\n$HOME;x\n");
    // Once it has ended, it is collected: no zombie stays behind.
    EXPECT_TRUE(iterate_until([] { return !has_unreaped_children(); }));
}

TEST(DetachedProcess, AProgramThatCannotStartIsTheSystemsError) {
    const std::string argv[] = {"missing"};
    auto missing = start_detached("/nonexistent/korvi-program", argv);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

    TempDir dir;
    fs::path not_executable = dir.path() / "plain";
    std::ofstream(not_executable) << "text\n";
    auto refused = start_detached(not_executable.string(), argv);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "Permission denied (os error 13)");
}

TEST(OpenAppWindow, StartsTheExecutableWithTheNormalisedPanelAddress) {
    TempDir dir;
    fs::path log = dir.path() / "args";
    fs::path link = dir.path() / "self";
    fs::create_symlink(write_recorder(dir.path(), log), link);

    auto answer = open_app_window_using("HTTPS://WWW.KORVI.IR/app/battle?x=1#y", link.string());
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(answer->json, "null");
    ASSERT_TRUE(iterate_until([&] { return fs::exists(log); }));
    EXPECT_EQ(read_file(log), "https://www.korvi.ir/app/battle?x=1#y\n");
    EXPECT_TRUE(iterate_until([] { return !has_unreaped_children(); }));
}

TEST(OpenAppWindow, RefusesBeforeStartingAnything) {
    TempDir dir;
    fs::path log = dir.path() / "args";
    fs::path link = dir.path() / "self";
    fs::create_symlink(write_recorder(dir.path(), log), link);
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.korvi.ir/app/x", "foreign host refused"},
        {"https://other.test/app/x", "foreign host refused"},
        {"/app/x", "bad address"},
    };
    for (const auto& [url, message] : cases) {
        auto answer = open_app_window_using(url, link.string());
        ASSERT_FALSE(answer.has_value()) << url;
        EXPECT_EQ(answer.error(), message);
    }
    auto no_link =
        open_app_window_using("https://www.korvi.ir/app/x", (dir.path() / "none").string());
    ASSERT_FALSE(no_link.has_value());
    EXPECT_EQ(no_link.error(), "No such file or directory (os error 2)");
    EXPECT_FALSE(has_unreaped_children());
    EXPECT_FALSE(fs::exists(log));
}

}  // namespace
}  // namespace korvi::shell
