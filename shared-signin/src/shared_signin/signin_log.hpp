#pragma once
#include <string_view>

namespace korvi::shared_signin {

// "[korvi-signin] <text>" as one whole line on standard error. Never give it a token,
// ticket, user id or reply body; a failure's detail (a keyring error text, an HTTP status
// or transfer error) may follow its word.
void signin_log(std::string_view text);

}  // namespace korvi::shared_signin
