#pragma once
#include <string>
#include <string_view>

#include "korvi/build_settings.hpp"

namespace korvi::shared_signin {

// The origin of the platform's single-sign-on endpoints (no path, no trailing "/").
inline constexpr std::string_view SIGNIN_ORIGIN = korvi::build::kSigninOrigin;

// Every byte but ASCII letters, digits and "-._~" as "%XX" (upper-case hex).
std::string percent_encode_component(std::string_view text);

// The part of an address from its path on, beginning with exactly one "/", query and
// fragment kept: never a scheme-relative address.
std::string same_site_path(std::string_view address);

// <origin>/api/sso/session?ticket=<ticket>&next=<next path>, both percent-encoded.
std::string session_handoff_url(std::string_view ticket, std::string_view next_path,
                                std::string_view origin = SIGNIN_ORIGIN);

}  // namespace korvi::shared_signin
