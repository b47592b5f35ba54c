#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "permissions/capability.hpp"
#include "permissions/label_pattern.hpp"
#include "permissions/permission_catalogue.hpp"
#include "permissions/url_pattern.hpp"

namespace korvi::config {

// Calls from content the application serves itself.
struct LocalContext {};
// Calls from remote pages matched by a URL pattern.
struct RemoteContext {
    std::string source;  // the pattern text
    std::shared_ptr<const UrlPattern> pattern;
};
using CallContext = std::variant<LocalContext, RemoteContext>;

// One admission of a command. Patterns are compiled once and shared between grants.
struct CommandGrant {
    std::optional<std::uint64_t> scope_key;
    std::vector<std::shared_ptr<const LabelPattern>> window_labels;
    std::vector<std::shared_ptr<const LabelPattern>> webview_labels;
    CallContext context;
};

// Command key to its grants, in the order they were granted.
using GrantTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct DerivedGrants {
    GrantTable allowed;
    GrantTable denied;
};

// Expands the capability's permissions over the catalogue (bundles stand for their
// members, recursively) and gives every named command one grant per context: Local
// first when the capability admits local pages, then one per remote pattern in order.
// Fails on an unknown reference, a bundle that contains itself, or a pattern that does
// not compile.
std::expected<DerivedGrants, std::string> derive_grants(const PermissionCatalogue& catalogue,
                                                        const Capability& capability);

}  // namespace korvi::config
