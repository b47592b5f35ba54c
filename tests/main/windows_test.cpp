// The windows the shell builds: the main window of the setup step and further panel windows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "dorvan/download_slot.hpp"
#include "framework/page_api.hpp"
#include "korvi/build_settings.hpp"
#include "main/page_script.hpp"
#include "main/setup.hpp"
#include "main/start_address.hpp"
#include "main/window_commands.hpp"
#include "tests/main/recording_app.hpp"

namespace korvi::shell {
namespace {

using testing::RecordingApp;
using Ops = std::vector<std::string>;

std::string answer_text(const fw::CommandResult& result) {
    return result ? result->json : "failure: " + result.error();
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string replace_all(std::string text, std::string_view token, std::string_view value) {
    for (std::size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
    return text;
}

TEST(PageScript, IsTheThreeScriptsInOrderWithTheBuildSettingsFilledIn) {
    std::string expected;
    for (const char* name : {"desktop_bridge.js", "scope_guard.js", "installer_bridge.js"})
        expected += read_file(std::string(KORVI_SOURCE_DIR) + "/scripts/page/" + name);
    expected = replace_all(expected, "@KORVI_PLATFORM_DOMAIN@", korvi::build::kPlatformDomain);
    expected = replace_all(expected, "@KORVI_PAGE_API@", fw::kPageApiGlobal);
    EXPECT_EQ(page_script_text(), expected);
}

TEST(PageScript, InitializationScriptsPutTheGlobalsBeforeTheScripts) {
    EXPECT_EQ(main_window_init_script("https://www.korvi.ir/app/lantel?x=\"1\"\\", "fa"),
              "window.__KV_PANEL_URL=\"https://www.korvi.ir/app/lantel?x=\\\"1\\\"\\\\\";\n"
              "window.__KV_BOOT_LANG=\"fa\";\n" +
                  std::string(page_script_text()));
    EXPECT_EQ(main_window_init_script("https://www.korvi.ir/", ""),
              "window.__KV_PANEL_URL=\"https://www.korvi.ir/\";\nwindow.__KV_BOOT_LANG=\"\";\n" +
                  std::string(page_script_text()));
    EXPECT_EQ(panel_window_init_script("https://www.korvi.ir/app/lantel"),
              "window.__KV_PANEL_URL=\"https://www.korvi.ir/app/lantel\";\n" +
                  std::string(page_script_text()));
}

TEST(SetupStep, BuildsTheMainWindowWithItsSlotsAndHooks) {
    RecordingApp app;
    ASSERT_TRUE(
        setup_app(app, "لانتل", "https://www.korvi.ir/app/lantel?from=\"cli\"").has_value());

    EXPECT_NE(app.state<dorvan::UpdateSlot>(), nullptr);
    EXPECT_NE(app.state<dorvan::DorvanSlot>(), nullptr);
    EXPECT_FALSE(app.state<dorvan::UpdateSlot>()->path.has_value());
    EXPECT_EQ(app.state<dorvan::DorvanSlot>()->received, 0u);

    ASSERT_EQ(app.built.size(), 1u);
    const fw::WindowConfig& config = app.built[0];
    EXPECT_EQ(config.label, "main");
    ASSERT_TRUE(std::holds_alternative<fw::ExternalUrl>(config.content));
    EXPECT_EQ(std::get<fw::ExternalUrl>(config.content).href,
              "https://www.korvi.ir/app/lantel?from=%22cli%22");
    EXPECT_EQ(config.title, "لانتل");
    EXPECT_EQ(config.width, 1280);
    EXPECT_EQ(config.height, 800);
    EXPECT_EQ(config.min_size, (std::pair{480.0, 360.0}));
    EXPECT_TRUE(config.maximized);
    EXPECT_TRUE(config.visible);
    EXPECT_FALSE(config.file_drop_handling);
    ASSERT_EQ(config.initialization_scripts.size(), 1u);
    // The page sees the start address as given, not as the parser writes it.
    EXPECT_TRUE(config.initialization_scripts[0].starts_with(
        "window.__KV_PANEL_URL=\"https://www.korvi.ir/app/lantel?from=\\\"cli\\\"\";\n"
        "window.__KV_BOOT_LANG="));
    EXPECT_TRUE(config.initialization_scripts[0].ends_with(page_script_text()));
    // Media streams on, and the permission policy of the start host.
    EXPECT_TRUE(config.media_streams);
    ASSERT_TRUE(config.permission_policy);
    EXPECT_TRUE(
        config.permission_policy("https://www.korvi.ir/app/x", fw::WebPermission::geolocation));
    EXPECT_FALSE(config.permission_policy("https://other.test/", fw::WebPermission::user_media));
    EXPECT_TRUE(app.windows["main"]->operations.empty());
}

TEST(SetupStep, AStartAddressInCapitalsOrAfterABlankOpensTheAddressWithBothHooks) {
    for (const char* start : {"HTTPS://www.korvi.ir/app/lantel", "Https://www.korvi.ir/app/lantel",
                              " https://www.korvi.ir/app/lantel"}) {
        RecordingApp app;
        ASSERT_TRUE(setup_app(app, "Lantel", start).has_value());
        ASSERT_EQ(app.built.size(), 1u);
        ASSERT_TRUE(std::holds_alternative<fw::ExternalUrl>(app.built[0].content)) << start;
        EXPECT_EQ(std::get<fw::ExternalUrl>(app.built[0].content).href,
                  "https://www.korvi.ir/app/lantel");
        EXPECT_TRUE(app.built[0].media_streams) << start;
        ASSERT_TRUE(app.built[0].permission_policy) << start;
        EXPECT_TRUE(
            app.built[0].permission_policy("https://www.korvi.ir/", fw::WebPermission::user_media))
            << start;
    }
}

TEST(SetupStep, AnAddressThatIsNoWebAddressOpensTheStubPageWithoutThePermissionHook) {
    for (const char* start : {"ws", "HTTP", "ftp://www.korvi.ir/app/lantel"}) {
        RecordingApp app;
        ASSERT_TRUE(setup_app(app, "Lantel", start).has_value());
        ASSERT_EQ(app.built.size(), 1u);
        ASSERT_TRUE(std::holds_alternative<fw::AppAsset>(app.built[0].content));
        EXPECT_EQ(std::get<fw::AppAsset>(app.built[0].content).path, "index.html");
        EXPECT_TRUE(app.built[0].media_streams) << start;
        EXPECT_FALSE(app.built[0].permission_policy) << start;
    }
}

TEST(SetupStep, AFailedMainWindowIsTheAnswerAndInstallsNothing) {
    RecordingApp app;
    app.build_failure = "cannot create the window";
    auto result = setup_app(app, "Lantel", std::string(START_URL));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "cannot create the window");
    EXPECT_TRUE(app.windows.empty());
}

TEST(SetupStepDeathTest, AnHttpAddressThatDoesNotParseStopsStartUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            RecordingApp app;
            (void)setup_app(app, "Lantel", "httpx");
        },
        "invalid start address");
}

TEST(OpenWindow, BuildsAPanelWindowOnTheNormalisedAddress) {
    RecordingApp app;
    EXPECT_EQ(answer_text(open_window(app, "HTTPS://WWW.korvi.ir/app/battle?room=7", 200, 200,
                                      "Game #1 (test)", std::nullopt)),
              "null");
    ASSERT_EQ(app.built.size(), 1u);
    const fw::WindowConfig& config = app.built[0];
    EXPECT_EQ(config.label, "Game1test");
    EXPECT_EQ(std::get<fw::ExternalUrl>(config.content).href,
              "https://www.korvi.ir/app/battle?room=7");
    EXPECT_EQ(config.title, "کوروی");
    EXPECT_EQ(config.width, 480);
    EXPECT_EQ(config.height, 360);
    EXPECT_FALSE(config.min_size.has_value());
    EXPECT_TRUE(config.focused);
    EXPECT_FALSE(config.maximized);
    // The panel address is always the built-in start address, never the window's own.
    EXPECT_EQ(config.initialization_scripts,
              (std::vector<std::string>{panel_window_init_script(START_URL)}));
    EXPECT_EQ(app.windows["Game1test"]->operations, (Ops{"focus"}));

    EXPECT_EQ(answer_text(open_window(app, "https://www.korvi.ir/app/x", std::nullopt, std::nullopt,
                                      std::nullopt, "")),
              "null");
    ASSERT_EQ(app.built.size(), 2u);
    EXPECT_EQ(app.built[1].label, "korvi-game");
    EXPECT_EQ(app.built[1].title, "");
    EXPECT_EQ(app.built[1].width, 1280);
    EXPECT_EQ(app.built[1].height, 800);
}

TEST(OpenWindow, AnExistingLabelIsRaisedAndNotChanged) {
    RecordingApp app;
    ASSERT_EQ(answer_text(open_window(app, "https://www.korvi.ir/app/a", {}, {}, "room", {})),
              "null");
    EXPECT_EQ(
        answer_text(open_window(app, "https://www.korvi.ir/app/b", 900, 900, "r#o#o#m", "other")),
        "null");
    EXPECT_EQ(app.built.size(), 1u);
    EXPECT_EQ(app.windows["room"]->operations, (Ops{"focus", "show", "focus"}));

    // The address rule still comes first.
    EXPECT_EQ(answer_text(open_window(app, "https://other.test/", {}, {}, "room", {})),
              "failure: korvi_open_window: foreign host refused");
    EXPECT_EQ(app.windows["room"]->operations.size(), 3u);
}

TEST(OpenWindow, RefusalsAndBuildFailuresAreTheAnswer) {
    RecordingApp app;
    EXPECT_EQ(answer_text(open_window(app, "http://www.korvi.ir/app/x", {}, {}, {}, {})),
              "failure: korvi_open_window: foreign host refused");
    EXPECT_EQ(answer_text(open_window(app, "/app/x", {}, {}, {}, {})),
              "failure: korvi_open_window: bad address");
    app.build_failure = "no display";
    EXPECT_EQ(answer_text(open_window(app, "https://www.korvi.ir/app/x", {}, {}, {}, {})),
              "failure: no display");
    EXPECT_TRUE(app.built.empty());
}

}  // namespace
}  // namespace korvi::shell
