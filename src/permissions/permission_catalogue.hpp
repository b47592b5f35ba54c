#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::config {

// The area of the application's own commands.
inline constexpr std::string_view kOwnArea = "__app-acl__";
// The identifier of every area's default bundle.
inline constexpr std::string_view kDefaultBundle = "default";

// One named permission; each names exactly one command, allowed or denied.
struct CommandPermission {
    std::string identifier;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
};

// A named set of permissions. A member of another area is written
// "<area key>:<identifier>" ("core:window:default"); a plain member is of the same area.
struct PermissionBundle {
    std::string identifier;
    std::string description;
    std::vector<std::string> members;
};

struct AreaPermissions {
    std::optional<PermissionBundle> default_bundle;
    std::map<std::string, CommandPermission, std::less<>> permissions;
};

// Area key ("__app-acl__", "core", "core:window", ...) to its permissions.
using PermissionCatalogue = std::map<std::string, AreaPermissions, std::less<>>;

// The catalogue of this build: the own commands and the framework's core areas, each
// command with its "allow-" and "deny-" permission.
PermissionCatalogue build_permission_catalogue();

// "allow-" or "deny-" followed by the command name with every '_' made '-'.
std::string permission_identifier(std::string_view prefix, std::string_view command);

// The key a call names the command by: the plain name in the own area, and
// "plugin:<area>|<name>" in a core area "core:<area>". Nothing for any other area.
std::optional<std::string> command_key(std::string_view area, std::string_view command);

}  // namespace korvi::config
