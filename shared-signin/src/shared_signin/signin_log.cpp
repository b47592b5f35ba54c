#include "shared_signin/signin_log.hpp"

#include <string>

#include "core/log.hpp"

namespace korvi::shared_signin {

void signin_log(std::string_view text) {
    std::string line = "[korvi-signin] ";
    line += text;
    core::log_line(line);
}

}  // namespace korvi::shared_signin
