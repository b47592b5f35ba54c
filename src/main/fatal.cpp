/*
 * Logs the message before aborting, because nothing after std::abort runs.
 */
#include "main/fatal.hpp"

#include <cstdlib>

#include "core/log.hpp"

namespace korvi::shell {

void fatal_stop(std::string_view message) {
    core::log_line(message);
    std::abort();
}

}  // namespace korvi::shell
