#include "permissions/grant_table.hpp"

#include <set>

namespace korvi::config {
namespace {

struct Reference {
    std::string area;
    std::string identifier;
};

// "core:window:default" names area "core:window"; a plain identifier stays in `area`.
Reference split_reference(std::string_view text, std::string_view area) {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return {std::string(area), std::string(text)};
    return {std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

struct ResolvedPermission {
    std::string area;
    const CommandPermission* permission;
};

class Expander {
  public:
    explicit Expander(const PermissionCatalogue& catalogue) : catalogue_(catalogue) {}

    std::expected<void, std::string> expand(std::string_view text, std::string_view area) {
        const Reference ref = split_reference(text, area);
        const auto found = catalogue_.find(ref.area);
        if (found == catalogue_.end()) {
            return std::unexpected("unknown permission area in \"" + std::string(text) + "\"");
        }
        const AreaPermissions& permissions = found->second;
        if (const auto it = permissions.permissions.find(ref.identifier);
            it != permissions.permissions.end()) {
            out_.push_back({ref.area, &it->second});
            return {};
        }
        const auto& bundle = permissions.default_bundle;
        if (!bundle || bundle->identifier != ref.identifier) {
            return std::unexpected("unknown permission \"" + std::string(text) + "\"");
        }
        const std::string qualified = ref.area + ":" + ref.identifier;
        if (!open_bundles_.insert(qualified).second) {
            return std::unexpected("permission bundle \"" + qualified + "\" contains itself");
        }
        for (const auto& member : bundle->members) {
            if (auto ok = expand(member, ref.area); !ok) return ok;
        }
        open_bundles_.erase(qualified);
        return {};
    }

    const std::vector<ResolvedPermission>& result() const { return out_; }

  private:
    const PermissionCatalogue& catalogue_;
    std::set<std::string> open_bundles_;
    std::vector<ResolvedPermission> out_;
};

std::vector<std::shared_ptr<const LabelPattern>> compile_labels(
    const std::vector<std::string>& texts) {
    std::vector<std::shared_ptr<const LabelPattern>> out;
    out.reserve(texts.size());
    for (const auto& text : texts) out.push_back(std::make_shared<const LabelPattern>(text));
    return out;
}

}  // namespace

std::expected<DerivedGrants, std::string> derive_grants(const PermissionCatalogue& catalogue,
                                                        const Capability& capability) {
    Expander expander(catalogue);
    for (const auto& reference : capability.permissions) {
        if (auto ok = expander.expand(reference, kOwnArea); !ok) {
            return std::unexpected(ok.error());
        }
    }

    // Every pattern is compiled here, once; grants share the compiled forms.
    std::vector<CallContext> contexts;
    if (capability.local) contexts.emplace_back(LocalContext{});
    for (const auto& text : capability.remote_urls) {
        auto pattern = UrlPattern::compile(text);
        if (!pattern) return std::unexpected(pattern.error());
        contexts.emplace_back(
            RemoteContext{text, std::make_shared<const UrlPattern>(std::move(*pattern))});
    }
    const auto windows = compile_labels(capability.windows);
    const auto webviews = compile_labels(capability.webviews);

    DerivedGrants grants;
    auto add = [&](GrantTable& table, const std::string& area,
                   const std::string& command) -> std::expected<void, std::string> {
        auto key = command_key(area, command);
        if (!key) return std::unexpected("no command key for area \"" + area + "\"");
        auto& list = table[*key];
        for (const auto& context : contexts) {
            list.push_back(CommandGrant{std::nullopt, windows, webviews, context});
        }
        return {};
    };
    for (const auto& [area, permission] : expander.result()) {
        for (const auto& command : permission->allowed_commands) {
            if (auto ok = add(grants.allowed, area, command); !ok) {
                return std::unexpected(ok.error());
            }
        }
        for (const auto& command : permission->denied_commands) {
            if (auto ok = add(grants.denied, area, command); !ok) {
                return std::unexpected(ok.error());
            }
        }
    }
    return grants;
}

}  // namespace korvi::config
