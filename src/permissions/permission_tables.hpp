#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/json.hpp"
#include "framework/permissions.hpp"
#include "permissions/capability.hpp"
#include "permissions/grant_table.hpp"
#include "permissions/permission_catalogue.hpp"

namespace korvi::config {

// The permission tables: the catalogue, the allowed and denied grant tables derived from
// the capability, and the scope tables. Built once; read-only afterwards, so checks
// from any thread need no lock.
class PermissionTables final : public fw::PermissionTables {
  public:
    using CommandScopes = std::map<std::uint64_t, std::vector<fw::Json>>;
    using GlobalScopes = std::map<std::string, std::vector<fw::Json>, std::less<>>;

    static std::expected<std::shared_ptr<const PermissionTables>, std::string> build(
        PermissionCatalogue catalogue, const Capability& capability);

    // The grants of `command_key` that admit a call from this window, web view and
    // origin, or the refusal text "Command <key> not allowed by ACL".
    std::expected<std::vector<const CommandGrant*>, std::string> admitting_grants(
        std::string_view command_key, std::string_view window_label, std::string_view webview_label,
        const fw::CallOrigin& origin) const;

    std::expected<void, std::string> check_command_access(
        std::string_view command_key, std::string_view window_label, std::string_view webview_label,
        const fw::CallOrigin& origin) const override;

    const PermissionCatalogue& catalogue() const { return catalogue_; }
    const GrantTable& allowed() const { return allowed_; }
    const GrantTable& denied() const { return denied_; }
    const CommandScopes& command_scopes() const { return command_scopes_; }
    const GlobalScopes& global_scopes() const { return global_scopes_; }
    // Whether calls of the own commands from local pages are checked too.
    bool checks_own_area() const { return checks_own_area_; }

  private:
    PermissionTables() = default;
    // The key's allowed grants when the call is to be checked (nullptr when it is not),
    // or the refusal when the key is denied or unknown.
    std::expected<const std::vector<CommandGrant>*, std::string> grants_to_judge(
        std::string_view command_key, const fw::CallOrigin& origin) const;

    PermissionCatalogue catalogue_;
    GrantTable allowed_;
    GrantTable denied_;
    CommandScopes command_scopes_;
    GlobalScopes global_scopes_;
    bool checks_own_area_ = false;
};

// The refusal text for a command key.
std::string refusal_text(std::string_view command_key);

}  // namespace korvi::config
