#include "permissions/permission_catalogue.hpp"

#include "config/command_areas.hpp"

namespace korvi::config {
namespace {

constexpr std::string_view kCoreArea = "core";
constexpr std::string_view kCorePrefix = "core:";

void add_command(AreaPermissions& area, std::string_view command) {
    const std::string name(command);
    auto allow = permission_identifier("allow-", command);
    auto deny = permission_identifier("deny-", command);
    area.permissions.emplace(allow, CommandPermission{allow, {name}, {}});
    area.permissions.emplace(deny, CommandPermission{deny, {}, {name}});
}

}  // namespace

std::string permission_identifier(std::string_view prefix, std::string_view command) {
    std::string id(prefix);
    for (char c : command) id.push_back(c == '_' ? '-' : c);
    return id;
}

std::optional<std::string> command_key(std::string_view area, std::string_view command) {
    if (area == kOwnArea) return std::string(command);
    if (area.starts_with(kCorePrefix) && area.size() > kCorePrefix.size()) {
        return "plugin:" + std::string(area.substr(kCorePrefix.size())) + "|" +
               std::string(command);
    }
    return std::nullopt;
}

PermissionCatalogue build_permission_catalogue() {
    PermissionCatalogue catalogue;

    AreaPermissions& own = catalogue[std::string(kOwnArea)];
    for (auto command : own_commands()) add_command(own, command);

    for (const CommandArea& source : core_command_areas()) {
        AreaPermissions& area = catalogue[std::string(source.key)];
        PermissionBundle bundle{std::string(kDefaultBundle), "", {}};
        for (auto command : source.granted) {
            add_command(area, command);
            bundle.members.push_back(permission_identifier("allow-", command));
        }
        for (auto command : source.refused) add_command(area, command);
        area.default_bundle = std::move(bundle);
    }

    PermissionBundle core{std::string(kDefaultBundle), "", {}};
    for (auto area : core_bundle_order()) {
        core.members.push_back(std::string(area) + ":" + std::string(kDefaultBundle));
    }
    catalogue[std::string(kCoreArea)].default_bundle = std::move(core);
    return catalogue;
}

}  // namespace korvi::config
