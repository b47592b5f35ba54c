// Core window and webview commands across several windows: the opening order (not the
// labels' order), the `label` rule, and a window that closed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "harness.hpp"

namespace korvi::fw::testing {
namespace {

using nlohmann::json;

// Opened first and second; their labels sort the other way round.
constexpr const char* kFirst = "zeta";
// Sorting by label would put "alpha" first, so an answer of zeta, alpha can only come from the
// opening order.
constexpr const char* kSecond = "alpha";

TEST(CoreWindowCommands, WindowsInOpeningOrderAndTheLabelRule) {
    AppOptions options;
    // Both windows load this page, but in zeta the early `return` leaves the async function of
    // `report_page` before its "report" call. Only alpha reports, which matches the default of one
    // expected report.
    options.assets["/index.html"] = report_page(std::string(kSettleJs) + R"JS(
    const W = 'plugin:window|';
    if (new URLSearchParams(location.search).get('me') !== 'alpha') return;
    out.windows = await settle(api.invoke(W + 'get_all_windows'));
    out.webviews = await settle(api.invoke('plugin:webview|get_all_webviews'));
    out.own_title = await settle(api.invoke(W + 'title'));
    out.other_title = await settle(api.invoke(W + 'title', { label: 'zeta' }));
    out.close = await settle(api.invoke('close_zeta'));
    out.after = await settle(api.invoke(W + 'get_all_windows'));
    out.closed_title = await settle(api.invoke(W + 'title', { label: 'zeta' }));
    out.closed_size = await settle(api.invoke('plugin:webview|webview_size', { label: 'zeta' }));
  )JS");
    // Replaces the default list holding just "main"; without alpha in it each of the page's calls,
    // the final report included, would be refused.
    options.permissions->window_labels = {kFirst, kSecond};
    options.permissions->commands = {"close_zeta", "plugin:window|get_all_windows",
                                     "plugin:window|title", "plugin:webview|get_all_webviews",
                                     "plugin:webview|webview_size"};
    // Closes the first window and answers once it is gone.
    options.handler = [](CallPtr call) {
        if (call->command() != "close_zeta") return false;
        auto window = call->app().get_window(kFirst);
        // The callback keeps its own copy of `call`, so the reply can wait until the window is
        // destroyed. It is registered before `close()` so that the event cannot be missed.
        window->on_event([call](const WindowEvent& event) {
            if (event.kind == WindowEvent::Kind::Destroyed) call->reply(nullptr);
        });
        // A close that fails is answered at once with its error, so the page's `settle` records it
        // instead of waiting for an event.
        if (auto closing = window->close(); !closing) call->reply(std::unexpected(closing.error()));
        return true;
    };
    auto run = run_app(options, [](App& app) -> Status {
        for (const char* label : {kFirst, kSecond}) {
            // The label travels in the query, as in `index.html?me=alpha`, where the script reads
            // it back to decide which window it runs in.
            auto config = asset_window(label, std::string("index.html?me=") + label);
            config.title = std::string("Window ") + label;
            if (auto window = app.create_window(config); !window) {
                return std::unexpected(window.error());
            }
        }
        return {};
    });
    ASSERT_EQ(run.reports.size(), 1u);
    json out = json::parse(run.reports[0]);
    EXPECT_EQ(out["windows"], json({{"ok", {kFirst, kSecond}}}));
    EXPECT_EQ(out["webviews"], json({{"ok",
                                      {{{"label", kFirst}, {"windowLabel", kFirst}},
                                       {{"label", kSecond}, {"windowLabel", kSecond}}}}}));
    // Without a `label` the command is about the calling window; with one it is about the named
    // window, as the next check shows.
    EXPECT_EQ(out["own_title"], json({{"ok", "Window alpha"}}));
    EXPECT_EQ(out["other_title"], json({{"ok", "Window zeta"}}));
    EXPECT_EQ(out["close"], json({{"ok", nullptr}}));
    EXPECT_EQ(out["after"], json({{"ok", {kSecond}}}));
    // A label that named a window earlier gives an error carrying that label; the command does not
    // fall back to the caller's own window.
    EXPECT_EQ(out["closed_title"], json({{"error", "window zeta no longer exists"}}));
    EXPECT_EQ(out["closed_size"], json({{"error", "window zeta no longer exists"}}));
}

}  // namespace
}  // namespace korvi::fw::testing
