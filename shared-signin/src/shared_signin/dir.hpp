#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace korvi::shared_signin {

// The low 32 bits of the 64-bit FNV-1a hash of the text's bytes.
std::uint32_t home_hash(std::string_view text);

// Where the device lock and the sign-out marker live: KORVI_SIGNIN_DIR when set and not
// empty, else "korvi-signin-<home_hash of HOME, 8 hex digits>" under XDG_RUNTIME_DIR, or
// under the temporary directory (TMPDIR, else /tmp). Every application of the platform
// computes the same path.
std::filesystem::path shared_signin_dir();

// Milliseconds since the Unix epoch by the wall clock; 0 before the epoch.
std::int64_t now_ms();

}  // namespace korvi::shared_signin
