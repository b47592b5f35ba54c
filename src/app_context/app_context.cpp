#include "app_context/app_context.hpp"

#include "app_context/window_icon.hpp"
#include "config/identity.hpp"
#include "permissions/capability.hpp"

namespace korvi::config {

std::expected<AppContext, std::string> build_app_context(EmbeddedAssets assets) {
    AppContext context;
    context.config = make_configuration();
    context.assets = std::make_shared<const BrotliAssetTable>(std::move(assets));

    auto version = parse_semantic_version(kVersion);
    if (!version)
        return std::unexpected("version \"" + std::string(kVersion) + "\": " + version.error());
    context.package_info = PackageInfo{.name = std::string(kProductName),
                                       .version = std::move(*version),
                                       .authors = std::string(kPackageAuthors),
                                       .description = std::string(kPackageDescription),
                                       .identifier_name = std::string(kPackageIdentifierName)};

    auto tables = PermissionTables::build(build_permission_catalogue(), platform_capability());
    if (!tables) return std::unexpected(tables.error());
    context.permissions = std::move(*tables);

    context.default_window_icon = default_window_icon();
    return context;
}

fw::AppContext AppContext::framework_context() const {
    return fw::AppContext{.name = std::string(kProductName),
                          .version = std::string(kVersion),
                          .identifier = std::string(kIdentifier),
                          .default_icon = default_window_icon,
                          .assets = assets,
                          .permissions = permissions};
}

}  // namespace korvi::config
