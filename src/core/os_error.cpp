#include "core/os_error.hpp"

#include <string.h>

namespace korvi::core {

std::string os_error_text(int err) {
    char buffer[256];
    // The GNU strerror_r: thread-safe, answers a pointer to the text (maybe not `buffer`).
    const char* description = strerror_r(err, buffer, sizeof buffer);
    return std::string(description) + " (os error " + std::to_string(err) + ")";
}

}  // namespace korvi::core
