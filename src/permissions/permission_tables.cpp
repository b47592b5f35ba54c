#include "permissions/permission_tables.hpp"

#include <algorithm>

namespace korvi::config {
namespace {

bool context_matches(const CallContext& context, const fw::CallOrigin& origin) {
    using Kind = fw::CallOrigin::Kind;
    if (std::holds_alternative<LocalContext>(context)) return origin.kind == Kind::Local;
    if (origin.kind != Kind::Remote || !origin.url) return false;
    return std::get<RemoteContext>(context).pattern->matches(*origin.url);
}

bool any_label_matches(const std::vector<std::shared_ptr<const LabelPattern>>& patterns,
                       std::string_view label) {
    return std::ranges::any_of(patterns, [&](const auto& p) { return p->matches(label); });
}

bool grant_admits(const CommandGrant& grant, std::string_view window_label,
                  std::string_view webview_label, const fw::CallOrigin& origin) {
    if (!context_matches(grant.context, origin)) return false;
    return any_label_matches(grant.webview_labels, webview_label) ||
           any_label_matches(grant.window_labels, window_label);
}

}  // namespace

std::string refusal_text(std::string_view command_key) {
    return "Command " + std::string(command_key) + " not allowed by ACL";
}

std::expected<std::shared_ptr<const PermissionTables>, std::string> PermissionTables::build(
    PermissionCatalogue catalogue, const Capability& capability) {
    auto grants = derive_grants(catalogue, capability);
    if (!grants) return std::unexpected(grants.error());
    std::shared_ptr<PermissionTables> tables(new PermissionTables());
    tables->checks_own_area_ = catalogue.contains(kOwnArea);
    tables->catalogue_ = std::move(catalogue);
    tables->allowed_ = std::move(grants->allowed);
    tables->denied_ = std::move(grants->denied);
    return tables;
}

std::expected<const std::vector<CommandGrant>*, std::string> PermissionTables::grants_to_judge(
    std::string_view command_key, const fw::CallOrigin& origin) const {
    const bool core_command = command_key.starts_with("plugin:");
    const bool checked =
        core_command || checks_own_area_ || origin.kind != fw::CallOrigin::Kind::Local;
    if (!checked) return nullptr;
    // A denied key is refused whatever its allowed grants say.
    if (denied_.contains(command_key)) return std::unexpected(refusal_text(command_key));
    const auto entry = allowed_.find(command_key);
    if (entry == allowed_.end()) return std::unexpected(refusal_text(command_key));
    return &entry->second;
}

std::expected<std::vector<const CommandGrant*>, std::string> PermissionTables::admitting_grants(
    std::string_view command_key, std::string_view window_label, std::string_view webview_label,
    const fw::CallOrigin& origin) const {
    auto grants = grants_to_judge(command_key, origin);
    if (!grants) return std::unexpected(std::move(grants.error()));
    std::vector<const CommandGrant*> admitting;
    if (*grants == nullptr) return admitting;
    for (const CommandGrant& grant : **grants) {
        if (grant_admits(grant, window_label, webview_label, origin)) admitting.push_back(&grant);
    }
    if (admitting.empty()) return std::unexpected(refusal_text(command_key));
    return admitting;
}

std::expected<void, std::string> PermissionTables::check_command_access(
    std::string_view command_key, std::string_view window_label, std::string_view webview_label,
    const fw::CallOrigin& origin) const {
    auto grants = grants_to_judge(command_key, origin);
    if (!grants) return std::unexpected(std::move(grants.error()));
    if (*grants == nullptr) return {};
    const bool admitted = std::ranges::any_of(**grants, [&](const CommandGrant& grant) {
        return grant_admits(grant, window_label, webview_label, origin);
    });
    if (!admitted) return std::unexpected(refusal_text(command_key));
    return {};
}

}  // namespace korvi::config
