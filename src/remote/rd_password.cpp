#include "remote/rd_password.hpp"

#include "core/text.hpp"

namespace korvi::remote {

bool rd_password_allowed(std::string_view password) {
    if (password.size() > 128) return false;
    if (password.find_first_of("\"'") != std::string_view::npos) return false;
    return core::count_scalar_values(password) >= 8;
}

}  // namespace korvi::remote
