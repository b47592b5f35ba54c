#pragma once
#include <string_view>

#include "framework/permissions.hpp"

namespace korvi::fw {

// The permission check's view of the Origin header the engine sent for the calling frame:
// absent or "null" is Opaque (it matches nothing), our asset scheme is Local, anything else
// that parses as an absolute URL is Remote, and the rest is Opaque.
CallOrigin classify_origin(const char* origin_header);

}  // namespace korvi::fw
