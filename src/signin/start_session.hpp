#pragma once
#include <string>
#include <string_view>

#include "shared_signin/url.hpp"

namespace korvi::signin {

// The start-up hand-off, run once on the main thread before the main window exists. With
// a shared session in the keyring it rotates the stored refresh token, turns the new
// access token into a one-time ticket and answers the platform's session hand-off
// address (with `start_address`'s same-site path as the next page). Otherwise, or with
// shared sign-in off, it answers `start_address` itself. Never fails: every failure is
// one log line. Seeds the last seen sign-out marker, and never leaves the device lock held.
std::string start_shared_session(std::string_view start_address,
                                 std::string_view origin = shared_signin::SIGNIN_ORIGIN);

}  // namespace korvi::signin
