#pragma once
#include <expected>
#include <span>
#include <string>

namespace korvi::shell {

// Starts `program` with `argv` (argv[0] first) directly, without a command interpreter,
// with the shell's environment, working directory and standard streams, and does not wait
// for it. A thread of ours collects it when it ends, so it never stays a zombie. Fails with
// the system error's display text.
std::expected<void, std::string> start_detached(const std::string& program,
                                                std::span<const std::string> argv);

}  // namespace korvi::shell
