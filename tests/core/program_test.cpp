// Starting programs: every way of starting one gives the child the same plain state.
#include "core/program.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "core/unique_fd.hpp"
#include "tests/support/temp_dir.hpp"

namespace korvi::core {
namespace {

namespace fs = std::filesystem;

using korvi::testing::TempDir;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shell writes its own blocked and ignored signal sets (read with built-ins only, so
// nothing else runs meanwhile) and its open descriptors to the file named by its first
// argument (or to its standard output when there is none), then renames the file into place
// so a reader never sees half of it.
const std::string kReportState =
    "if [ -n \"$1\" ]; then exec >\"$1.part\"; fi; "
    "while read -r key value; do case $key in SigBlk:|SigIgn:) echo \"$key $value\";; esac; "
    "done </proc/$$/status; ls /proc/$$/fd; "
    "if [ -n \"$1\" ]; then mv \"$1.part\" \"$1\"; fi";

// The report with each signal set cut to the standard signals 1-31 (the C library keeps two
// real-time signals of its own).
std::string standard_signals(const std::string& report) {
    std::istringstream lines(report);
    std::string out, line;
    while (std::getline(lines, line)) {
        if (line.starts_with("Sig")) {
            const auto bits = std::stoull(line.substr(line.find(' ') + 1), nullptr, 16);
            line = line.substr(0, line.find(' ')) + " " + std::to_string(bits & 0x7FFFFFFFu);
        }
        out += line + "\n";
    }
    return out;
}
const std::string kPlainState = "SigBlk: 0\nSigIgn: 0\n0\n1\n2\n";

// This thread blocks SIGUSR2 and the process ignores SIGINT and SIGPIPE, and holds a
// descriptor that is not close-on-exec, while the scope lasts.
class NoisyParent {
  public:
    NoisyParent() : stray_(::open("/dev/null", O_RDONLY)) {
        sigset_t usr2;
        sigemptyset(&usr2);
        sigaddset(&usr2, SIGUSR2);
        pthread_sigmask(SIG_BLOCK, &usr2, &old_mask_);
        old_int_ = std::signal(SIGINT, SIG_IGN);
        old_pipe_ = std::signal(SIGPIPE, SIG_IGN);
    }
    ~NoisyParent() {
        std::signal(SIGPIPE, old_pipe_);
        std::signal(SIGINT, old_int_);
        pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    }
    int stray() const { return stray_.get(); }

  private:
    UniqueFd stray_;
    sigset_t old_mask_{};
    void (*old_int_)(int) = nullptr;
    void (*old_pipe_)(int) = nullptr;
};

bool wait_for_file(const fs::path& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// One way of starting a program: answers what the program reported, or the errno.
struct Way {
    const char* name;
    std::function<std::expected<std::string, int>(Program, const fs::path&)> run;
};

const Way kWays[] = {
    {"run_and_wait",
     [](Program program, const fs::path& report) -> std::expected<std::string, int> {
         program.args.push_back(report.string());
         auto status = run_and_wait(program);
         if (!status) return std::unexpected(status.error());
         EXPECT_TRUE(status->exited_with_zero());
         return read_file(report);
     }},
    {"start_unwaited",
     [](Program program, const fs::path& report) -> std::expected<std::string, int> {
         program.args.push_back(report.string());
         auto started = start_unwaited(program);
         if (!started) return std::unexpected(started.error());
         EXPECT_TRUE(wait_for_file(report));
         return read_file(report);
     }},
    {"run_and_capture",
     [](Program program, const fs::path&) -> std::expected<std::string, int> {
         auto captured = run_and_capture(program);
         if (!captured) return std::unexpected(captured.error());
         EXPECT_TRUE(captured->status.exited_with_zero());
         EXPECT_EQ(captured->err, "");
         return captured->out;
     }},
};

Program state_reporter() {
    // "sh -c SCRIPT NAME [REPORT]": the report file becomes $1.
    return Program{.file = "sh", .args = {"-c", kReportState, "reporter"}, .search_path = true};
}

TEST(Program, EveryWayStartsWithDefaultSignalsAndOnlyTheStandardDescriptors) {
    NoisyParent parent;
    ASSERT_GE(parent.stray(), 3);
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        auto report = way.run(state_reporter(), dir.path() / "state");
        ASSERT_TRUE(report.has_value()) << report.error();
        EXPECT_EQ(standard_signals(*report), kPlainState) << *report;
    }
}

TEST(Program, EveryWayRefusesAWordWithANulByte) {
    const std::string with_nul("a\0b", 3);
    Program in_file{.file = "/bin/sh" + with_nul};
    Program in_name{.file = "/bin/sh", .name = with_nul};
    Program in_argument = state_reporter();
    in_argument.args.push_back(with_nul);
    Program in_environment = state_reporter();
    in_environment.extra_env = {{"KORVI_TEST", with_nul}};
    Program in_variable_name = state_reporter();
    in_variable_name.extra_env = {{with_nul, "x"}};
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        for (const Program& program :
             {in_file, in_name, in_argument, in_environment, in_variable_name}) {
            TempDir dir;
            auto report = way.run(program, dir.path() / "state");
            ASSERT_FALSE(report.has_value());
            EXPECT_EQ(report.error(), EINVAL);
            EXPECT_FALSE(fs::exists(dir.path() / "state"));
        }
    }
}

TEST(Program, NameArgumentsEnvironmentAndPathLookUp) {
    TempDir dir;
    const std::string script = "printf '%s|' \"$0\" \"$@\" \"$KORVI_TEST\"";
    // Found on PATH only when asked to: without the look-up a bare name is a file here.
    auto found = run_and_capture({.file = "sh",
                                  .args = {"-c", script, "zero", "two words", "$HOME"},
                                  .search_path = true,
                                  .extra_env = {{"KORVI_TEST", "set"}}});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->out, "zero|two words|$HOME|set|");
    auto not_found = run_and_wait({.file = "sh", .args = {"-c", "true"}});
    ASSERT_FALSE(not_found.has_value());
    EXPECT_EQ(not_found.error(), ENOENT);

    // argv[0] is the name when one is given.
    auto named_program = run_and_capture(
        {.file = "/bin/sh", .args = {"-c", "cat /proc/$$/cmdline"}, .name = "given-name"});
    ASSERT_TRUE(named_program.has_value());
    EXPECT_EQ(named_program->out.substr(0, 11), std::string("given-name\0", 11));

    auto failed = run_and_wait({.file = "/bin/sh", .args = {"-c", "exit 7"}});
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->exit_code(), 7);
    EXPECT_FALSE(failed->exited_with_zero());
    auto killed = run_and_wait({.file = "/bin/sh", .args = {"-c", "kill -KILL $$"}});
    ASSERT_TRUE(killed.has_value());
    EXPECT_EQ(killed->exit_code(), -1);
}

TEST(Program, CaptureKeepsBothStreamsApartAndNullStreamsAreEmpty) {
    auto both = run_and_capture({.file = "/bin/sh",
                                 .args = {"-c", "printf out; printf err >&2; cat"},
                                 .in = StdStream::Null});
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(both->out, "out");
    EXPECT_EQ(both->err, "err");
}

}  // namespace
}  // namespace korvi::core
