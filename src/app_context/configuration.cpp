#include "app_context/configuration.hpp"

#include "config/identity.hpp"

namespace korvi::config {

Configuration make_configuration() {
    Configuration config;
    config.identity = AppIdentity{.product_name = std::string(kProductName),
                                  .version = std::string(kVersion),
                                  .identifier = std::string(kIdentifier),
                                  .schema = std::nullopt,
                                  .main_program_name = std::nullopt};
    config.build.frontend_folder = std::string("../dist-stub");
    config.packaging.icons = {"32x32.png", "128x128.png", "128x128@2x.png", "icon.png", "icon.ico"};
    // Packager defaults that carry a value.
    config.packaging.linux_package_release = std::string("1");
    config.packaging.minimum_system_versions = {{"ios", "14.0"}, {"macos", "10.13"}};
    return config;
}

}  // namespace korvi::config
