#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_context/app_context.hpp"

namespace korvi::config {
namespace {

const AppContext& context() {
    static const AppContext built = [] {
        auto result = build_app_context(embedded_assets());
        EXPECT_TRUE(result.has_value()) << result.error();
        return std::move(*result);
    }();
    return built;
}

TEST(AppContext, HandsTheFrameworkItsIdentityAndTables) {
    const fw::AppContext fw = context().framework_context();
    EXPECT_EQ(fw.name, "Korvi-lantel");
    EXPECT_EQ(fw.version, "1.0.0");
    EXPECT_EQ(fw.identifier, "io.korvi.desktop.lantel");
    EXPECT_EQ(fw.assets.get(), context().assets.get());
    EXPECT_EQ(fw.permissions.get(), context().permissions.get());
    EXPECT_EQ(fw.default_icon.rgba, context().default_window_icon.rgba);
    // The framework works through its own interfaces.
    EXPECT_TRUE(fw.assets->get("/index.html").has_value());
    fw::CallOrigin local{fw::CallOrigin::Kind::Local, std::nullopt};
    EXPECT_TRUE(fw.permissions->check_command_access("tts_stop", "main", "", local));
}

TEST(AppContext, PackageInformation) {
    const PackageInfo& package = context().package_info;
    EXPECT_EQ(package.name, "Korvi-lantel");
    EXPECT_EQ(package.version, (SemanticVersion{1, 0, 0, "", ""}));
    EXPECT_EQ(package.authors, "Korvi");
    EXPECT_EQ(package.identifier_name, "korvi_lantel");

    // 35 bytes of UTF-8 but 33 characters: the dash is U+2014, three bytes.
    const std::string& description = package.description;
    EXPECT_EQ(description, "Korvi desktop standalone \xE2\x80\x94 lantel");
    EXPECT_EQ(description.size(), 35u);
    std::size_t characters = 0;
    for (unsigned char c : description) characters += (c & 0xC0) != 0x80;
    EXPECT_EQ(characters, 33u);
}

TEST(AppContext, ConfigurationCreatesNothingAtRunTime) {
    const Configuration& config = context().config;
    EXPECT_TRUE(config.app.windows.empty());
    EXPECT_FALSE(config.app.gtk_application_id);
    EXPECT_TRUE(config.app.global_page_api);
    EXPECT_FALSE(config.app.freeze_prototype);
    EXPECT_FALSE(config.app.asset_protocol.enabled);
    EXPECT_FALSE(config.app.content_security_policy.has_value());
    EXPECT_EQ(config.app.invoke_pattern, InvokePattern::Direct);
    EXPECT_TRUE(config.plugins.empty());
}

TEST(AppContext, PackagingIconsAreTheCommittedFilesInOrder) {
    const std::vector<std::string> expected = {"32x32.png", "128x128.png", "128x128@2x.png",
                                               "icon.png", "icon.ico"};
    EXPECT_EQ(context().config.packaging.icons, expected);
    const std::filesystem::path icons = std::filesystem::path(KORVI_SOURCE_DIR) / "config/icons";
    for (const auto& name : expected) {
        EXPECT_GT(std::filesystem::file_size(icons / name), 0u) << name;
    }
}

}  // namespace
}  // namespace korvi::config
