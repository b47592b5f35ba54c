#include "core/child_wait.hpp"

#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace korvi::core {

std::expected<int, int> wait_for_child(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::unexpected(errno);
    }
    return status;
}

void collect_when_it_ends(pid_t pid) {
    try {
        std::thread([pid] { (void)wait_for_child(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread to collect it: the program runs all the same; its exit entry stays until
        // this process ends and the kernel hands it to init.
    }
}

}  // namespace korvi::core
