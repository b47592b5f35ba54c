#include "permissions/capability.hpp"

#include "config/command_areas.hpp"
#include "korvi/build_settings.hpp"
#include "permissions/permission_catalogue.hpp"

namespace korvi::config {

Capability platform_capability() {
    Capability capability;
    capability.identifier = "platform-pages";
    capability.local = true;
    capability.remote_urls = {
        "https://" + std::string(build::kWebHost),
        "https://" + std::string(build::kProductHost),
        "https://*." + std::string(build::kPlatformDomain),
    };
    capability.windows = {"main", "korvi-battle-*", "private-*"};
    capability.permissions.push_back("core:" + std::string(kDefaultBundle));
    for (auto command : own_commands()) {
        capability.permissions.push_back(permission_identifier("allow-", command));
    }
    return capability;
}

}  // namespace korvi::config
