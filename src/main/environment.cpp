#include "main/environment.hpp"

#include <cstdlib>

#include "core/text.hpp"

namespace korvi::shell {

std::optional<std::string> process_env_text(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr || !core::is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

bool process_env_present(std::string_view name) {
    return std::getenv(std::string(name).c_str()) != nullptr;
}

void set_env_default(std::string_view name, std::string_view value) {
    // overwrite = 0 leaves a present variable alone, whatever its value.
    ::setenv(std::string(name).c_str(), std::string(value).c_str(), 0);
}

}  // namespace korvi::shell
