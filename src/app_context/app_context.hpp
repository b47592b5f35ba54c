#pragma once
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app_context/brotli_asset_table.hpp"
#include "app_context/configuration.hpp"
#include "app_context/embedded_assets.hpp"
#include "app_context/semantic_version.hpp"
#include "framework/app_context.hpp"
#include "permissions/permission_tables.hpp"

namespace korvi::config {

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string identifier_name;  // the package name in identifier form
};

// Everything the application is built with. Immutable once built.
struct AppContext {
    Configuration config;
    std::shared_ptr<const BrotliAssetTable> assets;
    fw::Icon default_window_icon;
    PackageInfo package_info;
    // Page-side API scripts the framework adds to every web view. The framework owns its
    // global page API script and injects it itself while `config.app.global_page_api` is
    // on, so this list holds nothing of ours; a framework that exports its script text
    // as a constant would be referenced here.
    std::vector<std::string_view> page_api_scripts;
    std::shared_ptr<const PermissionTables> permissions;

    // What the framework takes over when the application is built: name, version,
    // identifier, icon, and the shared asset and permission tables.
    fw::AppContext framework_context() const;
};

// Assembles the context from the build's constants and takes over the embedded assets.
// Fails only when a built-in pattern (from the build settings) does not compile; the
// caller then ends start-up.
std::expected<AppContext, std::string> build_app_context(EmbeddedAssets assets);

}  // namespace korvi::config
