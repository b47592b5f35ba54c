#pragma once
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvi::core {

enum class StdStream { Inherit, Null };

// A program to start directly, never through a command interpreter, with the shell's working
// directory. Every way of starting one gives the child the same plain state: every signal at
// its default and none blocked, whatever this process's threads have set up, and no
// descriptor beyond 0, 1 and 2. A word (file, name, argument, variable) with a NUL byte would
// reach the program cut short at that byte, so such a program is not started (EINVAL).
struct Program {
    std::string file;
    std::vector<std::string> args;    // the arguments after the program name, one word each
    bool search_path = false;         // look `file` up on PATH when it has no '/'
    std::optional<std::string> name;  // the program's argv[0]; `file` when not given
    // Added to the inherited environment, replacing a variable of the same name.
    std::vector<std::pair<std::string, std::string>> extra_env;
    StdStream in = StdStream::Inherit;
    StdStream out = StdStream::Inherit;
    StdStream err = StdStream::Inherit;
};

// A wait status as waitpid(2) gives it.
struct ExitStatus {
    int wait_status = 0;
    bool exited_with_zero() const;
    // The exit code, or -1 when a signal ended the process.
    int exit_code() const;
};

// Failures carry the errno of the step that failed (starting, reading or waiting).
// Starts the program and waits for it to end.
std::expected<ExitStatus, int> run_and_wait(const Program& program);

// Starts the program and does not wait; a thread of its own collects it when it ends,
// so no zombie stays behind.
std::expected<void, int> start_unwaited(const Program& program);

struct CapturedRun {
    ExitStatus status;
    std::string out;
    std::string err;
};
// Starts the program with its standard output and error collected (its out and err
// are not looked at), and waits until it has ended and both outputs are closed.
std::expected<CapturedRun, int> run_and_capture(const Program& program);

}  // namespace korvi::core
