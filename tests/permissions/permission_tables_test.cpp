#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app_context/app_context.hpp"
#include "korvi/build_settings.hpp"
#include "permissions/permission_tables.hpp"

namespace korvi::config {
namespace {

using Kind = fw::CallOrigin::Kind;

const PermissionTables& tables() {
    static const AppContext context = *build_app_context(embedded_assets());
    return *context.permissions;
}

// An origin as the framework reports it: the URL parser drops a default port.
fw::CallOrigin remote(std::string scheme, std::string host,
                      std::optional<std::uint16_t> port = std::nullopt) {
    core::Url url;
    url.scheme = std::move(scheme);
    url.host = std::move(host);
    url.port = port;
    return {Kind::Remote, url};
}
fw::CallOrigin web_host() {
    return remote("https", std::string(build::kWebHost));
}
fw::CallOrigin local() {
    return {Kind::Local, std::nullopt};
}

std::string domain_host(std::string_view prefix) {
    return std::string(prefix) + std::string(build::kPlatformDomain);
}

const std::vector<std::string> kOwnCommands = {
    "tts_available",
    "tts_speak",
    "tts_stop",
    "korvi_window_ctl",
    "korvi_open_window",
    "korvi_open_app_window",
    "korvi_gate_open",
    "korvi_gate_show",
    "korvi_app_ready",
    "korvi_signin_state",
    "korvi_signin_mint",
    "korvi_signin_share",
    "korvi_signin_forget",
    "korvi_signin_forget_here",
    "korvi_update_begin",
    "korvi_update_chunk",
    "korvi_update_install",
    "korvi_dorvan_begin",
    "korvi_dorvan_chunk",
    "korvi_dorvan_cancel",
    "korvi_dorvan_install",
    "korvi_dorvan_installed",
    "korvi_dorvan_launch",
    "korvi_rd_start",
    "korvi_rd_info",
    "korvi_rd_new_password",
    "korvi_rd_set_password",
    "mivo_devtools",
    "mivo_private_window",
    "mivo_set_options",
};

// The granted core commands by area.
const std::vector<std::pair<std::string, std::vector<std::string>>> kGrantedCore = {
    {"app",
     {"version", "name", "framework_version", "identifier", "bundle_type", "register_listener",
      "remove_listener", "supports_multiple_windows"}},
    {"event", {"listen", "unlisten", "emit", "emit_to"}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"menu",
     {"new",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "items",
      "get",
      "popup",
      "create_default",
      "set_as_app_menu",
      "set_as_window_menu",
      "text",
      "set_text",
      "is_enabled",
      "set_enabled",
      "set_accelerator",
      "set_as_windows_menu_for_nsapp",
      "set_as_help_menu_for_nsapp",
      "is_checked",
      "set_checked",
      "set_icon"}},
    {"path",
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"}},
    {"resources", {"close"}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
      "set_show_menu_on_left_click"}},
    {"webview",
     {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
    {"window", {"get_all_windows",    "scale_factor",
                "inner_position",     "outer_position",
                "inner_size",         "outer_size",
                "is_fullscreen",      "is_minimized",
                "is_maximized",       "is_focused",
                "is_decorated",       "is_resizable",
                "is_maximizable",     "is_minimizable",
                "is_closable",        "is_visible",
                "is_enabled",         "title",
                "current_monitor",    "primary_monitor",
                "monitor_from_point", "available_monitors",
                "cursor_position",    "theme",
                "is_always_on_top",   "activity_name",
                "scene_identifier",   "internal_toggle_maximize"}},
};

TEST(PermissionCatalogue, HoldsElevenAreasAndTheirPermissions) {
    struct AreaCount {
        std::string area;
        std::size_t permissions;
        std::optional<std::size_t> default_members;
    };
    const std::vector<AreaCount> expected = {
        {"__app-acl__", 60, std::nullopt},
        {"core", 0, 9},
        {"core:app", 30, 8},
        {"core:event", 8, 4},
        {"core:image", 10, 5},
        {"core:menu", 44, 22},
        {"core:path", 16, 8},
        {"core:resources", 2, 1},
        {"core:tray", 24, 12},
        {"core:webview", 36, 4},
        {"core:window", 156, 28},
    };
    const auto& catalogue = tables().catalogue();
    ASSERT_EQ(catalogue.size(), 11u);
    std::size_t total = 0;
    for (const auto& want : expected) {
        SCOPED_TRACE(want.area);
        const auto it = catalogue.find(want.area);
        ASSERT_NE(it, catalogue.end());
        EXPECT_EQ(it->second.permissions.size(), want.permissions);
        total += it->second.permissions.size();
        ASSERT_EQ(it->second.default_bundle.has_value(), want.default_members.has_value());
        if (want.default_members) {
            EXPECT_EQ(it->second.default_bundle->identifier, "default");
            EXPECT_EQ(it->second.default_bundle->members.size(), *want.default_members);
        }
    }
    EXPECT_EQ(total, 386u);

    const std::vector<std::string> core_members = {
        "core:path:default",      "core:event:default", "core:window:default",
        "core:webview:default",   "core:app:default",   "core:image:default",
        "core:resources:default", "core:menu:default",  "core:tray:default"};
    EXPECT_EQ(catalogue.at("core").default_bundle->members, core_members);
}

TEST(PermissionCatalogue, EveryPermissionNamesOneCommandByTheIdentifierRule) {
    const auto& own = tables().catalogue().at("__app-acl__").permissions;
    const auto& mint = own.at("allow-korvi-signin-mint");
    EXPECT_EQ(mint.allowed_commands, std::vector<std::string>{"korvi_signin_mint"});
    EXPECT_TRUE(mint.denied_commands.empty());
    const auto& window = tables().catalogue().at("core:window").permissions;
    const auto& deny = window.at("deny-set-size");
    EXPECT_EQ(deny.denied_commands, std::vector<std::string>{"set_size"});
    EXPECT_TRUE(deny.allowed_commands.empty());

    for (const auto& [area, permissions] : tables().catalogue()) {
        for (const auto& [id, permission] : permissions.permissions) {
            SCOPED_TRACE(id);
            EXPECT_EQ(permission.identifier, id);
            EXPECT_EQ(permission.allowed_commands.size() + permission.denied_commands.size(), 1u);
            const bool allow = id.starts_with("allow-");
            const auto& names = allow ? permission.allowed_commands : permission.denied_commands;
            ASSERT_EQ(names.size(), 1u);
            EXPECT_EQ(permission_identifier(allow ? "allow-" : "deny-", names.front()), id);
        }
    }
}

TEST(AllowedTable, HoldsExactlyTheOwnCommandsAndTheGrantedCoreCommands) {
    std::set<std::string> expected(kOwnCommands.begin(), kOwnCommands.end());
    for (const auto& [area, commands] : kGrantedCore) {
        for (const auto& command : commands) expected.insert("plugin:" + area + "|" + command);
    }
    ASSERT_EQ(expected.size(), 122u);
    std::set<std::string> keys;
    for (const auto& [key, grants] : tables().allowed()) keys.insert(key);
    EXPECT_EQ(keys, expected);

    EXPECT_TRUE(tables().denied().empty());
    EXPECT_TRUE(tables().command_scopes().empty());
    EXPECT_TRUE(tables().global_scopes().empty());
    EXPECT_TRUE(tables().checks_own_area());
}

TEST(AllowedTable, EveryKeyHasLocalThenTheThreeRemotePatternsInOrder) {
    const std::vector<std::string> remote_sources = {
        "https://" + std::string(build::kWebHost),
        "https://" + std::string(build::kProductHost),
        "https://*." + std::string(build::kPlatformDomain),
    };
    const std::vector<std::string> windows = {"main", "korvi-battle-*", "private-*"};
    for (const auto& [key, grants] : tables().allowed()) {
        SCOPED_TRACE(key);
        ASSERT_EQ(grants.size(), 4u);
        EXPECT_TRUE(std::holds_alternative<LocalContext>(grants[0].context));
        for (std::size_t i = 0; i < grants.size(); ++i) {
            const CommandGrant& grant = grants[i];
            EXPECT_FALSE(grant.scope_key.has_value());
            EXPECT_TRUE(grant.webview_labels.empty());
            std::vector<std::string> labels;
            for (const auto& p : grant.window_labels) labels.push_back(p->source());
            EXPECT_EQ(labels, windows);
            if (i == 0) continue;
            const auto* context = std::get_if<RemoteContext>(&grant.context);
            ASSERT_NE(context, nullptr);
            EXPECT_EQ(context->source, remote_sources[i - 1]);
            EXPECT_EQ(context->pattern->source(), remote_sources[i - 1]);
        }
    }
    // The patterns are compiled once: every key's grants share the same compiled forms.
    const auto& first = tables().allowed().begin()->second;
    const auto& last = tables().allowed().rbegin()->second;
    EXPECT_EQ(first[0].window_labels[1], last[0].window_labels[1]);
    EXPECT_EQ(std::get<RemoteContext>(first[3].context).pattern,
              std::get<RemoteContext>(last[3].context).pattern);
}

TEST(CheckCommandAccess, JudgesTheWindowLabel) {
    const struct {
        std::string label;
        bool admitted;
    } cases[] = {
        {"main", true},
        {"korvi-battle-7", true},
        {"korvi-battle-", true},
        {"private-1", true},
        {"private-", true},
        {"korvi-battle-a-b", true},
        {"Korvi-battle-7", false},
        {"korvi-battle", false},
        {"mainx", false},
        {"main-2", false},
        {"Main", false},
        {"xmain", false},
        {"korvi-game", false},
        {"private", false},
        {"", false},
        {"xprivate-1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const fw::CallOrigin& origin : {local(), web_host()}) {
            for (const char* command :
                 {"korvi_window_ctl", "tts_speak", "plugin:window|inner_size"}) {
                const auto result = tables().check_command_access(command, c.label, "", origin);
                EXPECT_EQ(result.has_value(), c.admitted) << command;
                if (!c.admitted) {
                    EXPECT_EQ(result.error(),
                              "Command " + std::string(command) + " not allowed by ACL");
                }
            }
        }
    }
    // A web-view label never stands in for the window's: no grant names one.
    EXPECT_FALSE(tables().check_command_access("tts_speak", "korvi-game", "main", web_host()));
}

TEST(CheckCommandAccess, JudgesTheOrigin) {
    const std::string domain(build::kPlatformDomain);
    const struct {
        std::string name;
        fw::CallOrigin origin;
        std::vector<std::size_t> admitting;  // indices of the grants that admit the call
    } cases[] = {
        {"local content", local(), {0}},
        {"the web host", web_host(), {1, 3}},
        {"the product host", remote("https", std::string(build::kProductHost)), {2, 3}},
        {"a sub-domain", remote("https", domain_host("sub.")), {3}},
        {"a sub-domain of a sub-domain", remote("https", domain_host("a.b.")), {3}},
        {"the bare domain", remote("https", domain), {}},
        {"a look-alike domain", remote("https", domain_host("evil")), {}},
        {"the domain inside a foreign one",
         remote("https", domain_host("www.") + ".other.test"),
         {}},
        {"a foreign host", remote("https", "other.test"), {}},
        {"plain http on the web host", remote("http", std::string(build::kWebHost)), {}},
        {"wss on the web host", remote("wss", std::string(build::kWebHost)), {}},
        {"another port on the web host", remote("https", std::string(build::kWebHost), 8443), {}},
        {"another port on a sub-domain", remote("https", domain_host("sub."), 8443), {}},
        {"an opaque origin", fw::CallOrigin{Kind::Opaque, std::nullopt}, {}},
        {"a remote origin with no address", fw::CallOrigin{Kind::Remote, std::nullopt}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = tables().admitting_grants("korvi_window_ctl", "main", "", c.origin);
        const auto plain = tables().check_command_access("korvi_window_ctl", "main", "", c.origin);
        EXPECT_EQ(plain.has_value(), !c.admitting.empty());
        if (c.admitting.empty()) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), "Command korvi_window_ctl not allowed by ACL");
            EXPECT_EQ(plain.error(), result.error());
            continue;
        }
        ASSERT_TRUE(result.has_value()) << result.error();
        const auto& grants = tables().allowed().at("korvi_window_ctl");
        std::vector<std::size_t> indices;
        for (const CommandGrant* grant : *result) indices.push_back(grant - grants.data());
        EXPECT_EQ(indices, c.admitting);
    }
}

// Origins as the engine sends them, read by the real URL parser the framework uses.
TEST(CheckCommandAccess, JudgesOriginTextsReadByTheUrlParser) {
    const std::string web(build::kWebHost);
    const std::string domain(build::kPlatformDomain);
    std::string upper_web = web;
    for (char& c : upper_web) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const struct {
        std::string origin;
        bool admitted;
    } cases[] = {
        {"https://" + upper_web, true},  // hosts are lower-cased by the parser
        {"https://" + web, true},
        {"https://" + web + ":443", true},  // the default port, written out
        {"HTTPS://" + web, true},
        {"https://" + web + ":8443", false},
        {"http://" + web, false},
        {"http://" + web + ":443", false},
        {"https://a.b." + domain, true},
        {"https://" + domain, false},
        {"https://" + web + ".", false},  // a different host to the parser and the engine
        {"https://other.test", false},
        {"https://" + web + ".other.test", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        auto url = core::parse_url(c.origin);
        ASSERT_TRUE(url.has_value()) << url.error().message;
        const fw::CallOrigin origin{Kind::Remote, std::move(*url)};
        EXPECT_EQ(tables().check_command_access("korvi_gate_open", "main", "", origin).has_value(),
                  c.admitted);
    }
}

TEST(CheckCommandAccess, JudgesTheCommandKey) {
    const struct {
        std::string key;
        bool admitted;
    } cases[] = {
        {"plugin:window|inner_size", true},
        {"plugin:event|listen", true},
        {"plugin:path|join", true},
        {"plugin:app|framework_version", true},
        {"plugin:window|internal_toggle_maximize", true},
        {"plugin:webview|internal_toggle_devtools", true},
        {"mivo_devtools", true},
        {"korvi_signin_forget_here", true},
        {"plugin:window|set_size", false},
        {"plugin:webview|set_webview_zoom", false},
        {"plugin:window|close", false},
        {"plugin:app|default_window_icon", false},
        {"plugin:webview|clear_all_browsing_data", false},
        {"korvi_windw_ctl", false},
        {"korvi-window-ctl", false},
        {"allow-korvi-window-ctl", false},
        {"KORVI_WINDOW_CTL", false},
        {"plugin:window|innersize", false},
        {"plugin:windows|inner_size", false},
        {"window|inner_size", false},
        {"inner_size", false},
        {"", false},
    };
    const std::vector<std::pair<std::string, fw::CallOrigin>> callers = {
        {"main", local()}, {"main", web_host()}, {"private-9", remote("https", domain_host("x."))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        for (const auto& [label, origin] : callers) {
            const auto result = tables().check_command_access(c.key, label, "", origin);
            EXPECT_EQ(result.has_value(), c.admitted);
            if (!c.admitted) {
                EXPECT_EQ(result.error(), "Command " + c.key + " not allowed by ACL");
            }
        }
    }
}

TEST(CheckCommandAccess, EveryAllowedKeyIsAdmittedForLocalPagesInMatchingWindows) {
    for (const auto& [key, grants] : tables().allowed()) {
        EXPECT_TRUE(tables().check_command_access(key, "korvi-battle-1", "", local())) << key;
        EXPECT_FALSE(tables().check_command_access(key, "korvi-game", "", local())) << key;
    }
}

// Tables built from another catalogue and capability follow the same algorithm.
TEST(PermissionTablesBuild, DeniedPermissionsRefuseWhateverIsAllowed) {
    Capability capability = platform_capability();
    capability.permissions = {"core:window:allow-set-size", "core:window:deny-set-size",
                              "allow-tts-speak"};
    auto built = PermissionTables::build(build_permission_catalogue(), capability);
    ASSERT_TRUE(built.has_value()) << built.error();
    const auto& t = **built;
    EXPECT_EQ(t.allowed().size(), 2u);
    EXPECT_EQ(t.denied().size(), 1u);
    EXPECT_EQ(t.check_command_access("plugin:window|set_size", "main", "", local()).error(),
              "Command plugin:window|set_size not allowed by ACL");
    EXPECT_TRUE(t.check_command_access("tts_speak", "main", "", local()));
}

TEST(PermissionTablesBuild, BadReferencesAndPatternsStopTheBuild) {
    const struct {
        std::string name;
        std::vector<std::string> permissions;
        std::vector<std::string> remote_urls;
    } cases[] = {
        {"unknown own permission", {"allow-korvi-nothing"}, {}},
        {"unknown area", {"core:nowhere:default"}, {}},
        {"unknown core permission", {"core:window:allow-fly"}, {}},
        {"pattern with a port", {"core:default"}, {"https://www.example.test:8443"}},
        {"pattern with a path", {"core:default"}, {"https://www.example.test/app"}},
        {"pattern without scheme", {"core:default"}, {"www.example.test"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Capability capability = platform_capability();
        capability.permissions = c.permissions;
        capability.remote_urls = c.remote_urls;
        EXPECT_FALSE(PermissionTables::build(build_permission_catalogue(), capability));
    }
}

TEST(PermissionTablesBuild, ABundleThatContainsItselfIsRefused) {
    PermissionCatalogue catalogue = build_permission_catalogue();
    catalogue.at("core:event").default_bundle->members.push_back("core:default");
    Capability capability = platform_capability();
    const auto built = PermissionTables::build(std::move(catalogue), capability);
    ASSERT_FALSE(built.has_value());
    EXPECT_NE(built.error().find("contains itself"), std::string::npos);
}

}  // namespace
}  // namespace korvi::config
