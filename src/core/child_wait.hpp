#pragma once
#include <sys/types.h>

#include <expected>

namespace korvi::core {

// Waits until the child `pid` ends, through interrupted waits; answers its wait status (as
// waitpid gives it) or the errno of the wait.
std::expected<int, int> wait_for_child(pid_t pid);

// Leaves the child to a detached thread of ours that collects it when it ends, so it never
// stays behind as a zombie.
void collect_when_it_ends(pid_t pid);

}  // namespace korvi::core
