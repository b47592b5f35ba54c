#pragma once
#include <expected>
#include <string>

namespace korvi::core {

// The display text of an operating-system error number: its description, then
// " (os error N)".
std::string os_error_text(int err);

// A failed result carrying that text.
inline std::unexpected<std::string> os_failure(int err) {
    return std::unexpected(os_error_text(err));
}

}  // namespace korvi::core
