#pragma once
#include <cstdint>

namespace korvi::signin {

// The newest sign-out marker value this process has acted on or accepted as handled
// (0 at start). Kept in memory only; every access is sequentially consistent.

std::int64_t last_sign_out_seen();

// Stores `marker` whatever the current value is; answers the previous value.
std::int64_t store_last_sign_out_seen(std::int64_t marker);

// Takes `marker` as the new value only when it is greater than the current one, and
// answers whether it did. A compare-and-swap, so when several checks meet the same new
// marker exactly one of them takes it (and reacts).
bool take_newer_sign_out(std::int64_t marker);

// While this process signs out everywhere by itself (and then stores the marker it wrote),
// checks leave any new marker to it, so its own sign-out never meets a second reaction.
// Held for the scope; several may overlap.
class OwnSignOutScope {
  public:
    OwnSignOutScope();
    ~OwnSignOutScope();
    OwnSignOutScope(const OwnSignOutScope&) = delete;
    OwnSignOutScope& operator=(const OwnSignOutScope&) = delete;
};

bool own_sign_out_running();

}  // namespace korvi::signin
