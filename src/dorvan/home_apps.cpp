#include "dorvan/home_apps.hpp"

#include <cstdlib>

#include "core/text.hpp"

namespace korvi::dorvan {

std::optional<std::filesystem::path> applications_folder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || !core::is_valid_utf8(home)) return std::nullopt;
    return std::filesystem::path(home) / "Applications";
}

}  // namespace korvi::dorvan
