#pragma once
// A real application for the framework's tests: a real GTK main loop, real windows with
// WebKit web views, and test pages served by the asset scheme that call the host through the
// page API.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/gtk_app.hpp"
#include "framework/page_api.hpp"

namespace korvi::fw::testing {

class MapAssets final : public AssetTable {
  public:
    explicit MapAssets(std::map<std::string, std::string> files) : files_(std::move(files)) {}
    std::optional<std::string> get(std::string_view key) const override {
        auto it = files_.find(std::string(key));
        if (it == files_.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> keys() const override {
        std::vector<std::string> keys;
        for (const auto& [key, value] : files_) keys.push_back(key);
        return keys;
    }

  private:
    std::map<std::string, std::string> files_;
};

// Admits the listed commands from windows whose label is listed, for our own pages and for
// remote pages on the listed hosts (any scheme and port); the open commands from anywhere.
// Everything else is refused. Every question asked is kept, for tests of what was judged.
class TestPermissions final : public PermissionTables {
  public:
    std::set<std::string, std::less<>> commands;
    std::set<std::string, std::less<>> open_commands;
    std::set<std::string, std::less<>> window_labels{"main"};
    std::set<std::string, std::less<>> remote_hosts;
    bool admit_local = true;

    struct Question {
        std::string command, window_label, webview_label;
        CallOrigin::Kind kind;
        std::string origin;  // the remote origin's serialisation, else empty
    };
    std::vector<Question> questions() const {
        std::lock_guard lock(mutex_);
        return questions_;
    }

    std::expected<void, std::string> check_command_access(std::string_view command_key,
                                                          std::string_view window_label,
                                                          std::string_view webview_label,
                                                          const CallOrigin& origin) const override {
        {
            std::lock_guard lock(mutex_);
            questions_.push_back({std::string(command_key), std::string(window_label),
                                  std::string(webview_label), origin.kind,
                                  origin.url ? origin.url->origin() : std::string()});
        }
        if (open_commands.contains(command_key)) return {};
        bool origin_ok = false;
        if (origin.kind == CallOrigin::Kind::Local) origin_ok = admit_local;
        if (origin.kind == CallOrigin::Kind::Remote && origin.url && origin.url->host) {
            origin_ok = remote_hosts.contains(*origin.url->host);
        }
        if (origin_ok && commands.contains(command_key) && window_labels.contains(window_label)) {
            return {};
        }
        return std::unexpected("Command " + std::string(command_key) + " not allowed by ACL");
    }

  private:
    mutable std::mutex mutex_;
    mutable std::vector<Question> questions_;
};

// A page whose script runs `body` (the inside of an async function that fills the object
// `out`; `api` is the page API), then reports `out` to the host with the "report" command.
inline std::string report_page(std::string_view body) {
    std::string page =
        "<!doctype html><html><head><meta charset=\"utf-8\"></head><body><script>\n"
        "(async () => {\n"
        "  const api = window.";
    page += kPageApiGlobal;
    page += ";\n  const out = {};\n  try {\n";
    page += body;
    page +=
        "\n  } catch (e) { out.exception = String(e && e.message ? e.message : e); }\n"
        "  await api.invoke('report', { result: JSON.stringify(out) });\n"
        "})();\n</script></body></html>";
    return page;
}

// A settled promise as a record: {ok: value} or {error: text}.
inline constexpr const char* kSettleJs =
    "const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ error: e }));\n";

// The error text of a result, or "no error".
template <class T>
std::string error_text(const std::expected<T, std::string>& result) {
    return result ? std::string("no error") : result.error();
}

struct Run {
    int exit_code = -1;
    bool timed_out = false;
    std::vector<std::string> reports;  // JSON texts the pages reported, in order
};

struct AppOptions {
    std::string identifier = "io.korvi.test.framework";
    std::map<std::string, std::string> assets;
    std::shared_ptr<TestPermissions> permissions = std::make_shared<TestPermissions>();
    // Own commands other than "report"; answers false for names it does not know.
    App::CommandHandler handler;
    Icon icon;
    // Reports to collect before the application is asked to exit.
    std::size_t reports_expected = 1;
};

// Builds an application, runs `setup` as its setup step, and runs the main loop until the
// expected reports are in (or a generous deadline passes, which fails the test).
inline Run run_app(AppOptions options, std::function<Status(App&)> setup) {
    auto run = std::make_shared<Run>();
    options.permissions->commands.insert("report");
    AppContext context;
    context.name = "Test-app";
    context.version = "3.4.5";
    context.identifier = options.identifier;
    context.default_icon = options.icon;
    context.assets = std::make_shared<MapAssets>(options.assets);
    context.permissions = options.permissions;

    auto expected = options.reports_expected;
    auto user_handler = options.handler;
    auto handler = [run, expected, user_handler](CallPtr call) -> bool {
        if (call->command() == "report") {
            auto result = call->text("result");
            run->reports.push_back(result ? *result : "{\"report\":\"" + result.error() + "\"}");
            call->reply(nullptr);
            if (run->reports.size() >= expected) call->app().request_exit(0);
            return true;
        }
        return user_handler && user_handler(std::move(call));
    };
    auto app = App::build(std::move(context), handler, std::move(setup));
    if (!app) {
        ADD_FAILURE() << "App::build failed: " << app.error();
        return *run;
    }
    auto* impl = dynamic_cast<AppImpl*>(app->get());
    // A deadline against a scenario that never finishes; it is no speed limit.
    guint deadline = g_timeout_add_seconds(
        120,
        [](gpointer data) -> gboolean {
            static_cast<Run*>(data)->timed_out = true;
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        run.get());
    run->exit_code = impl->run_loop();
    if (!run->timed_out) g_source_remove(deadline);
    EXPECT_FALSE(run->timed_out) << "the scenario did not finish";
    app->reset();
    return *run;
}

// A window config showing the asset `path`.
inline WindowConfig asset_window(std::string label, std::string path = "index.html") {
    WindowConfig config;
    config.label = std::move(label);
    config.content = AppAsset{std::move(path)};
    config.title = "test";
    return config;
}

// A setup that opens one index.html window per label, each told its label as `?key=label`.
inline std::function<Status(App&)> windows_told_their_label(std::vector<std::string> labels,
                                                            std::string key) {
    return [labels = std::move(labels), key = std::move(key)](App& app) -> Status {
        for (const auto& label : labels) {
            auto window = app.create_window(asset_window(label, "index.html?" + key + "=" + label));
            if (!window) return std::unexpected(window.error());
        }
        return {};
    };
}

}  // namespace korvi::fw::testing
