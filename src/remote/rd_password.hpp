#pragma once
#include <string_view>

namespace korvi::remote {

// The engine's access password as the user may choose it: at least 8 characters
// (Unicode scalar values), at most 128 bytes of UTF-8, and no double quote or apostrophe.
bool rd_password_allowed(std::string_view password);

}  // namespace korvi::remote
