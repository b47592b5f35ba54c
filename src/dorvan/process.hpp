#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace korvi::dorvan {

// A program started directly with its arguments as separate words, never through a
// command interpreter; the environment and working directory are the shell's.
struct Program {
    std::filesystem::path file;
    std::vector<std::string> args;  // after the program name
    bool search_path = false;       // look `file` up on PATH (a name without '/')
    bool discard_output = false;    // standard output and error to /dev/null
};

// Starts `program` and does not wait for it. A small thread of ours collects its exit
// status when it ends, so it never stays behind as a zombie. Fails with the errno of
// the start.
std::expected<void, int> start_unwaited(const Program& program);

// Starts `program` and waits until it ends; answers its wait status (as waitpid gives it)
// or the errno of the start or the wait.
std::expected<int, int> run_and_wait(const Program& program);

// The exit code of a wait status, or -1 when a signal ended the process.
int exit_code_of(int wait_status);

}  // namespace korvi::dorvan
