#pragma once
#include <string_view>

namespace korvi::shared_signin {

// "[korvi-signin] <text>" as one whole line on standard error. Never give it a token,
// ticket, user id or error detail.
void signin_log(std::string_view text);

}  // namespace korvi::shared_signin
