#pragma once
#include <optional>
#include <string>

#include "framework/app.hpp"

namespace korvi::shell {

using PermissionKind = fw::WebPermission;

// The policy itself: location and camera/microphone requests are granted only while the
// web view shows a page on the start host; everything else is refused. `page_address` is
// the web view's current address (null when it has none).
bool permission_granted(const char* page_address, const std::optional<std::string>& start_host,
                        PermissionKind kind);

// The window's policy for every permission request: the rule above, without asking.
fw::WebPermissionPolicy permission_policy(std::optional<std::string> start_host);

}  // namespace korvi::shell
