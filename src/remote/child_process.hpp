#pragma once
#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace korvi::remote {

enum class StdStream { Inherit, Null };

// A program to start directly (never through a command interpreter). A program name
// without a '/' is looked up on PATH when it is started.
struct ProgramRun {
    std::string program;
    std::vector<std::string> args;  // the arguments after the program name, one word each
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
};

// Failures carry the errno of the step that failed (starting, reading or waiting).
// Starts the program and waits for it to end.
std::expected<ExitStatus, int> run_and_wait(const ProgramRun& run);

// Starts the program and does not wait; a thread of its own collects it when it ends,
// so no zombie stays behind.
std::expected<void, int> start_unwaited(const ProgramRun& run);

struct CapturedRun {
    ExitStatus status;
    std::string out;
    std::string err;
};
// Starts the program with its standard output and error collected (run.out and run.err
// are not looked at), and waits until it has ended and both outputs are closed.
std::expected<CapturedRun, int> run_and_capture(const ProgramRun& run);

}  // namespace korvi::remote
