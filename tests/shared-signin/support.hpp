#pragma once
// Helpers for the sign-in tests: the shared temporary folder, environment overrides, captured
// standard error, and child processes run with pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.hpp"

extern char** environ;

namespace korvi::testing {

// Sets (or with nullopt unsets) an environment variable for the scope.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

inline std::string read_fd_to_end(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, got);
    return text;
}

// Standard error goes to a pipe for the scope.
class CapturedStderr {
  public:
    CapturedStderr() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        read_end_ = fds[0];
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[1]);
        reader_ = std::thread([this] { text_ = read_fd_to_end(read_end_); });
    }
    ~CapturedStderr() { finish(); }
    std::string finish() {
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
            reader_.join();
            ::close(read_end_);
        }
        return text_;
    }

  private:
    int read_end_ = -1;
    int saved_ = -1;
    std::thread reader_;
    std::string text_;
};

struct ProcessResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// A child process with its standard input, output and error on pipes. `env` overrides
// (value) or removes (nullopt) variables of this process's environment.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, std::vector<std::string> argv,
                 const std::map<std::string, std::optional<std::string>>& env = {}) {
        int in[2], out[2], err[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            std::string text = *entry;
            auto eq = text.find('=');
            if (eq != std::string::npos) variables[text.substr(0, eq)] = text.substr(eq + 1);
        }
        for (const auto& [name, value] : env) {
            if (value)
                variables[name] = *value;
            else
                variables.erase(name);
        }
        std::vector<std::string> env_texts;
        for (const auto& [name, value] : variables) env_texts.push_back(name + "=" + value);
        std::vector<char*> envp, args;
        for (auto& text : env_texts) envp.push_back(text.data());
        envp.push_back(nullptr);
        for (auto& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);

        EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, args.data(), envp.data()),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        stderr_ = err[0];
    }
    ~ChildProcess() {
        if (pid_ > 0) {
            close_stdin();
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // One line of standard output (without the line feed), or none at its end.
    std::optional<std::string> read_line() {
        std::string line;
        char c;
        while (::read(stdout_, &c, 1) == 1) {
            if (c == '\n') return line;
            line.push_back(c);
        }
        return std::nullopt;
    }
    void write_stdin(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            ssize_t written = ::write(stdin_, text.data() + done, text.size() - done);
            if (written <= 0) return;
            done += static_cast<std::size_t>(written);
        }
    }
    void close_stdin() {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
    }
    // Waits for the end; answers the exit code and everything written.
    ProcessResult wait() {
        close_stdin();
        ProcessResult result;
        std::thread err_reader([&] { result.err = read_fd_to_end(stderr_); });
        result.out = read_fd_to_end(stdout_);
        err_reader.join();
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        ::close(stdout_);
        ::close(stderr_);
        result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result;
    }

  private:
    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1, stderr_ = -1;
};

// Runs a program to its end with `input` on its standard input.
inline ProcessResult run_program(
    const std::string& program, std::vector<std::string> argv, const std::string& input = "",
    const std::map<std::string, std::optional<std::string>>& env = {}) {
    ChildProcess child(program, std::move(argv), env);
    child.write_stdin(input);
    return child.wait();
}

// Another process holding the device lock of `dir` for the scope.
class LockHolder {
  public:
    explicit LockHolder(const std::filesystem::path& dir)
        : child_(SIGNIN_LOCK_HOLDER, {"signin_lock_holder", dir.string()}) {
        held_ = child_.read_line() == "held";
    }
    ~LockHolder() { release(); }
    bool held() const { return held_; }
    // Lets go of the lock (the holder removes its file) and waits for the process to end.
    void release() {
        if (!released_) child_.wait();
        released_ = true;
    }

  private:
    ChildProcess child_;
    bool held_ = false;
    bool released_ = false;
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Sign-in directories that are not our own, made below `root`: a symbolic link to a real
// directory, and a directory another user owns.
inline std::filesystem::path linked_directory(const std::filesystem::path& root) {
    std::filesystem::create_directory(root / "real");
    std::filesystem::create_directory_symlink(root / "real", root / "link");
    return root / "link";
}
inline std::filesystem::path foreign_directory(const std::filesystem::path& root) {
    std::filesystem::create_directory(root / "foreign");
    EXPECT_EQ(::chown((root / "foreign").c_str(), 12345, 12345), 0);
    return root / "foreign";
}

}  // namespace korvi::testing
