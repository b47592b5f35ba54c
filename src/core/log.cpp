#include "core/log.hpp"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

namespace korvi::core {

void log_line(std::string_view line) {
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line);
    whole.push_back('\n');

    // One write normally carries the whole line; the lock keeps the rest of a partial
    // write from being interleaved with another thread's line.
    static std::mutex writing;
    std::lock_guard lock(writing);
    const char* next = whole.data();
    std::size_t left = whole.size();
    while (left > 0) {
        ssize_t written = ::write(STDERR_FILENO, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // standard error is gone: nowhere to report it
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace korvi::core
