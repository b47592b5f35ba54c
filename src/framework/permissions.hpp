#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "core/url.hpp"

namespace korvi::fw {

// Where a page call comes from, as the engine reports it for the calling frame.
struct CallOrigin {
    enum class Kind { Local, Remote, Opaque } kind;  // Opaque: the "null" origin, matches nothing
    // For Remote: the frame's origin parsed as an absolute URL (scheme, host, port).
    std::optional<core::Url> url;
};

// The permission tables as the framework consults them before every page call.
// The concrete tables are the application's (src/permissions/); the framework only asks this.
class PermissionTables {
  public:
    virtual ~PermissionTables() = default;
    // command_key: an own command's name, or "plugin:<area>|<name>" for a core command.
    // Answers nothing on admission, else the refusal text "Command <key> not allowed by ACL".
    virtual std::expected<void, std::string> check_command_access(
        std::string_view command_key, std::string_view window_label, std::string_view webview_label,
        const CallOrigin& origin) const = 0;
};

}  // namespace korvi::fw
