/*
 * Drives installs on real files: stage() pushes bytes through dorvan_begin and dorvan_chunk,
 * dorvan_install then uses up the slot, and the tests look at the Applications folder, the staging
 * folder and the slot itself. AppImages are copied into the Applications folder, while Debian
 * packages go to a scripted pkexec that logs its arguments. The three commands share one slot, so
 * begin has to come before chunk and chunk before install. Two tests need a second process: a
 * forked child that runs under a file size limit, and a program that is replaced while it runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "dorvan/dorvan_commands.hpp"
#include "dorvan/package_install.hpp"
#include "fixtures.hpp"

namespace korvi::dorvan {
namespace {

using namespace korvi::dorvan::test_support;
using ::testing::MatchesRegex;
namespace fs = std::filesystem;

// The installer's private places, with a stand-in for pkexec first on PATH that records its
// arguments and answers the exit code in PKEXEC_EXIT.
class Install : public InstallerTest {
  protected:
    // The script creates this file when it runs, so its absence shows that nothing went through
    // pkexec.
    fs::path pkexec_log = tmp / "pkexec.log";

    // The script writes one argument per line and truncates the log on each run, so a test can
    // compare the whole argument list as text. With PKEXEC_EXIT set to "signal" it kills itself
    // with SIGTERM, and the caller sees a death by signal, not an exit code. With the variable
    // unset it exits 0.
    void SetUp() override {
        InstallerTest::SetUp();
        write_script(tmp / "bin" / "pkexec", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                                 pkexec_log.string() +
                                                 "'\n"
                                                 "[ \"$PKEXEC_EXIT\" = signal ] && kill -TERM $$\n"
                                                 "exit \"${PKEXEC_EXIT:-0}\"\n");
    }

    // Sends everything as one chunk. An ASSERT in a helper returns from the helper alone, so after
    // a failed begin the calling test still goes on to its own checks.
    void stage(std::string_view name, const std::string& bytes,
               std::optional<std::uint64_t> total = std::nullopt) {
        ASSERT_TRUE(dorvan_begin(slot, kWindow, name, total));
        ASSERT_TRUE(dorvan_chunk(slot, kWindow, base64(bytes)));
    }
};

TEST_F(Install, AnAppImageIsCopiedIntoApplicationsAndMadeExecutable) {
    // The text is 14 bytes long, equal to the announced total, so the size check passes.
    stage("Chat.AppImage", "appimage bytes", 14);
    auto answer = dorvan_install(slot, kWindow, std::nullopt);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->json,
              fw::Json({{"exit", 0}, {"path", (apps / "Chat.AppImage").string()}}).dump());
    EXPECT_EQ(read_file(apps / "Chat.AppImage"), "appimage bytes");
    EXPECT_EQ(mode_of(apps / "Chat.AppImage"), 0755u);
    EXPECT_FALSE(fs::exists(staging / "Chat.AppImage"));
    // The path left the slot; the counters stay until the next begin or cancel.
    EXPECT_FALSE(slot.path.has_value());
    EXPECT_EQ(slot.received, 14u);
    // With the path gone, a second install and a late chunk are both refused, so one download
    // cannot be installed twice.
    EXPECT_EQ(dorvan_install(slot, kWindow, std::nullopt).error(), "no download in progress");
    EXPECT_EQ(dorvan_chunk(slot, kWindow, base64("more")).error(), "no download in progress");
}

TEST_F(Install, TheFileNameDecidesFirstThenTheKind) {
    struct Case {
        std::string name;
        std::optional<std::string> kind;
        std::optional<PackageKind> expected;
    };
    // Either the name or the kind can make a file an AppImage: Chat.APPIMAGE stays one though the
    // kind says deb, and tool.deb becomes one when the kind is APPIMAGE. The kind ignores case but
    // must match as a whole, so "appimages" and " appimage" do not count and the .deb ending
    // decides.
    const Case cases[] = {
        {"Chat.AppImage", std::nullopt, PackageKind::AppImage},
        {"Chat.APPIMAGE", "deb", PackageKind::AppImage},
        {"tool.deb", "AppImage", PackageKind::AppImage},
        {"tool.deb", "APPIMAGE", PackageKind::AppImage},
        {"tool.deb", "appimages", PackageKind::Debian},
        {"tool.deb", " appimage", PackageKind::Debian},
        {"tool.DEB", std::nullopt, PackageKind::Debian},
        {"setup.exe", std::nullopt, std::nullopt},
        {"setup.msi", "", std::nullopt},
        {"setup.exe", "appimage", PackageKind::AppImage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.kind.value_or("(none)"));
        // Nothing is staged under these names, so the answer rests on the two texts alone. An
        // absent kind is passed as an empty string.
        EXPECT_EQ(package_kind_of(staging / c.name, c.kind.value_or("")), c.expected);
    }
}

TEST_F(Install, AKindOfAppImageInstallsAnyFileAsOne) {
    // The bytes are no real package or AppImage, which shows that the content plays no part in the
    // choice.
    stage("tool.deb", "not really a package");
    auto answer = dorvan_install(slot, kWindow, "AppImage");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(read_file(apps / "tool.deb"), "not really a package");
    EXPECT_EQ(mode_of(apps / "tool.deb"), 0755u);
    EXPECT_FALSE(fs::exists(pkexec_log));
}

TEST_F(Install, AnExistingAppImageIsOverwritten) {
    fs::create_directories(apps);
    // Longer than the new content, so overwriting in place without truncating would leave a tail
    // behind "new".
    write_file(apps / "Game.AppImage", "an older and longer version");
    // Starts without any execute bit, so the 0755 seen afterwards must come from the install and
    // not from the old file.
    fs::permissions(apps / "Game.AppImage", fs::perms::owner_read | fs::perms::owner_write);
    stage("Game.AppImage", "new");
    auto answer = dorvan_install(slot, kWindow, std::nullopt);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(read_file(apps / "Game.AppImage"), "new");
    EXPECT_EQ(mode_of(apps / "Game.AppImage"), 0755u);
}

// Every name in the folder, so a temporary file left behind shows.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // directory_iterator gives entries in no fixed order; sorted, they can be compared with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// A copy cut short by the file size limit: the installed version stays as it was and no
// part-written file is left. Runs in a child process so the limit stays there.
TEST_F(Install, AFailedCopyLeavesTheInstalledAppImageAsItWas) {
    fs::create_directories(apps);
    const std::string old_bytes = "the version that works, " + std::string(3000, 'o');
    write_file(apps / "Game.AppImage", old_bytes);
    ::chmod((apps / "Game.AppImage").c_str(), 0755);
    fs::create_directories(staging);
    // Written straight into the staging folder, because the child calls install_staged_package
    // directly and needs no slot. These 65536 bytes exceed the child's limit of 16384, while the
    // old file's 3024 stay below it, so the copy fails partway.
    write_file(staging / "Game.AppImage", std::string(64 * 1024, 'n'));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGXFSZ would end the child by default. Once it is ignored, the write past the limit
        // fails with EFBIG, the error 27 expected below.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16 * 1024, 16 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child reports through its exit code and leaves by ::_exit, which runs no destructors
        // or exit handlers, so the fixture and the test report stay with the parent.
        auto answer = install_staged_package(staging / "Game.AppImage", "");
        ::_exit(!answer && answer.error() == "File too large (os error 27)" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only after a normal exit, so WIFEXITED is asked first; a child
    // killed by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_TRUE(read_file(apps / "Game.AppImage") == old_bytes) << "the old file was changed";
    EXPECT_EQ(mode_of(apps / "Game.AppImage"), 0755u);
    EXPECT_EQ(names_in(apps), std::vector<std::string>{"Game.AppImage"});
    EXPECT_TRUE(fs::exists(staging / "Game.AppImage"));  // a failed install keeps it
}

// Updating an AppImage while it runs: the new file takes the name, the running program
// keeps the file it was started from.
TEST_F(Install, AnAppImageThatIsRunningIsReplaced) {
    fs::create_directories(apps);
    const fs::path running = apps / "Tool.AppImage";
    // A real binary is needed: for a script, /proc/PID/exe would name the interpreter. Linux also
    // refuses to open a running binary for writing, so writing over this file in place would fail.
    fs::copy_file("/bin/sleep", running);
    ::chmod(running.c_str(), 0755);
    const std::string program = running.string();
    char seconds[] = "60";
    char* argv[] = {const_cast<char*>(program.c_str()), seconds, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // The exe link names this file once the child really runs it, so the replacement below is sure
    // to meet a running program.
    ASSERT_TRUE(eventually(
        [&] { return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe") == running; }));

    stage("Tool.AppImage", "the new version");
    auto answer = dorvan_install(slot, kWindow, std::nullopt);
    // These checks use EXPECT, not ASSERT, so a failed one still reaches the kill and waitpid at
    // the end and the sleeping child is not left behind.
    EXPECT_TRUE(answer) << answer.error();
    EXPECT_TRUE(read_file(running) == "the new version") << "the old file is still there";
    EXPECT_EQ(mode_of(running), 0755u);
    EXPECT_EQ(names_in(apps), std::vector<std::string>{"Tool.AppImage"});

    // With WNOHANG, waitpid returns 0 while the child has not ended; its pid here would mean that
    // the program died during the replacement.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0);  // still running
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST_F(Install, AnUnknownKindLeavesTheStagedFileButEmptiesTheSlot) {
    // Both endings pass the name check in begin, so the refusal comes only at install, when the
    // slot has already given up its path.
    for (const char* name : {"setup.exe", "setup.msi"}) {
        stage(name, "MZ");
        EXPECT_EQ(dorvan_install(slot, kWindow, std::nullopt).error(), "unknown package kind");
        EXPECT_TRUE(fs::exists(staging / name));
        EXPECT_FALSE(slot.path.has_value());
    }
}

TEST_F(Install, SizeChecksFailAsIncompleteAndDiscardTheStagedFile) {
    struct Case {
        std::string what;
        std::optional<std::uint64_t> total;
        std::string bytes;
        std::optional<std::size_t> cut_file_to;  // changed on disk after staging
    };
    // Three numbers have to agree: bytes on disk, bytes received and the total, if one was given.
    // Here 10 received meet 9 on disk, 90 received meet a total of 100, and 10 received meet a
    // total of 5. Receiving nothing fails even without a total.
    const Case cases[] = {
        {"nothing received", std::nullopt, "", std::nullopt},
        {"file shorter than received", std::nullopt, "0123456789", 9},
        {"received short of total", 100, std::string(90, 'x'), std::nullopt},
        {"received beyond total", 5, "0123456789", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stage("Chat.AppImage", c.bytes, c.total);
        if (c.cut_file_to) fs::resize_file(staging / "Chat.AppImage", *c.cut_file_to);
        EXPECT_EQ(dorvan_install(slot, kWindow, std::nullopt).error(), "incomplete download");
        EXPECT_FALSE(fs::exists(staging / "Chat.AppImage"));
        EXPECT_FALSE(fs::exists(apps / "Chat.AppImage"));
    }
    // Received and total agree at 3, so the missing file alone causes this failure.
    stage("Chat.AppImage", "abc", 3);
    fs::remove(staging / "Chat.AppImage");
    EXPECT_EQ(dorvan_install(slot, kWindow, std::nullopt).error(), "incomplete download");
}

TEST_F(Install, ADebianPackageGoesToPkexecAndItsExitCodeIsTheAnswer) {
    struct Case {
        std::string pkexec_exit;
        int expected;
    };
    // A nonzero exit is still a successful answer that carries the code. Death by signal leaves no
    // exit code and is answered as -1.
    for (const Case& c : {Case{"0", 0}, Case{"126", 126}, Case{"signal", -1}}) {
        SCOPED_TRACE(c.pkexec_exit);
        ScopedEnv exit_code("PKEXEC_EXIT", c.pkexec_exit);
        stage("tool.deb", "debian package bytes", 20);
        auto answer = dorvan_install(slot, kWindow, std::nullopt);
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(answer->json, fw::Json({{"exit", c.expected}}).dump());
        EXPECT_EQ(read_file(pkexec_log),
                  "apt-get\ninstall\n-y\n" + (staging / "tool.deb").string() + "\n");
        EXPECT_FALSE(fs::exists(staging / "tool.deb"));  // removed whatever the exit
        // Cleared so that the next pass cannot read this pass's arguments.
        fs::remove(pkexec_log);
    }
}

TEST_F(Install, FailuresBeforeTheInstallKeepTheStagedFile) {
    {
        // This PATH holds no pkexec, neither the script nor a system one, so the program cannot be
        // started at all. That is an error, unlike a nonzero exit, and the package is kept.
        ScopedEnv no_tool("PATH", (tmp / "empty").string());
        stage("tool.deb", "bytes");
        EXPECT_EQ(dorvan_install(slot, kWindow, std::nullopt).error(),
                  "No such file or directory (os error 2)");
        EXPECT_TRUE(fs::exists(staging / "tool.deb"));
    }
    {
        ScopedEnv no_home("HOME", std::nullopt);
        stage("Chat.AppImage", "bytes");
        EXPECT_EQ(dorvan_install(slot, kWindow, std::nullopt).error(), "no home");
        EXPECT_TRUE(fs::exists(staging / "Chat.AppImage"));
    }
    {
        // The byte 0xff never occurs in valid UTF-8; a HOME that is not valid text is answered
        // like a missing one.
        ScopedEnv bad_home("HOME", (tmp / "home\xff").string());
        stage("Chat.AppImage", "bytes");
        EXPECT_EQ(dorvan_install(slot, kWindow, std::nullopt).error(), "no home");
    }
    {
        write_file(tmp / "file-home", "");
        // HOME is a regular file here, so no Applications folder can be made below it. Only the
        // form of the error text is checked, not its number.
        ScopedEnv file_home("HOME", (tmp / "file-home").string());
        stage("Chat.AppImage", "bytes");
        EXPECT_THAT(dorvan_install(slot, kWindow, std::nullopt).error(),
                    MatchesRegex(".+ \\(os error [0-9]+\\)"));
        EXPECT_TRUE(fs::exists(staging / "Chat.AppImage"));
    }
}

}  // namespace
}  // namespace korvi::dorvan
