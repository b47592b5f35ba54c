#pragma once
#include <sys/types.h>

namespace korvi::fw {

// Collects the child `pid` on the main loop when it ends, so a program started and not
// waited for never stays behind as a zombie. Any thread.
void reap_on_main_loop(pid_t pid);

}  // namespace korvi::fw
