// Window operations as later code uses them: called from worker threads they run on the main
// thread and answer there; a window that is gone answers an error text; window events reach
// their listeners on the main thread.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "framework/asset_scheme.hpp"
#include "harness.hpp"
#include "page_server.hpp"

namespace korvi::fw::testing {
namespace {

using nlohmann::json;

std::string status_text(const Status& status) {
    return status ? std::string("ok") : status.error();
}

// Records the kinds of a window's events and whether each came on the main thread.
struct EventLog {
    std::mutex mutex;
    std::vector<WindowEvent::Kind> kinds;
    int off_main = 0;
    std::condition_variable changed;
    int focus_gained = 0;
    std::promise<void> destroyed;
    bool destroyed_set = false;

    void attach(Window& window) {
        window.on_event([this](const WindowEvent& event) {
            std::lock_guard lock(mutex);
            kinds.push_back(event.kind);
            if (!on_main_thread()) ++off_main;
            if (event.kind == WindowEvent::Kind::FocusGained) ++focus_gained;
            changed.notify_all();
            if (event.kind == WindowEvent::Kind::Destroyed && !destroyed_set) {
                destroyed_set = true;
                destroyed.set_value();
            }
        });
    }
    // Waits (with a generous bound against a wait without end) for the count of focus gains
    // to pass `count`.
    bool wait_focus_after(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60),
                                [&] { return focus_gained > count; });
    }
    int focus_count() {
        std::lock_guard lock(mutex);
        return focus_gained;
    }
    bool saw(WindowEvent::Kind kind) {
        std::lock_guard lock(mutex);
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    }
};

// A page that waits for the web view to reach the given inner size.
constexpr const char* kWaitForSizeJs = R"JS(
    const sized = (w, h) => new Promise((done) => {
      const check = () => {
        if (innerWidth === w && innerHeight === h) { done(); return true; }
        return false;
      };
      if (!check()) addEventListener('resize', function on() {
        if (check()) removeEventListener('resize', on);
      });
    });
)JS";

TEST(Window, OperationsFromAWorkerRunOnTheMainThreadAndAnswer) {
    auto events = std::make_shared<EventLog>();
    auto worker_events = std::make_shared<EventLog>();
    std::string first_url;
    AppOptions options;
    options.reports_expected = 2;
    options.assets["/index.html"] = report_page(std::string(kWaitForSizeJs) + R"JS(
    out.ops = await api.invoke('operate');
    await sized(640, 480);
    out.size = [innerWidth, innerHeight];
    out.page = 'first';
    api.invoke('go_on');
    )JS");
    options.assets["/blank.html"] = "<!doctype html><title>other</title>";
    options.assets["/second.html"] = report_page(R"JS(
    out.page = 'second';
    out.seen_url = await api.invoke('where');
    out.href = location.href;
    )JS");
    options.permissions->commands = {"operate", "go_on", "where"};
    options.handler = [events, worker_events](CallPtr call) {
        const std::string name = call->command();
        if (name != "operate" && name != "go_on" && name != "where") return false;
        auto window = call->calling_window();
        if (!window) {
            call->reply(std::unexpected(window.error()));
            return true;
        }
        // Off the main thread, as a task command would be.
        std::thread([call, window = *window, name, events, worker_events] {
            json out = json::object();
            if (name == "operate") {
                worker_events->attach(*window);  // a listener added from a worker
                out["show"] = status_text(window->show());
                // The focus moves to the other window and back.
                auto other = call->app().get_window("other");
                int gained = events->focus_count();
                out["other_focus"] = status_text(other->set_focus());
                out["set_focus"] = status_text(window->set_focus());
                out["focus_came_back"] = events->wait_focus_after(gained);
                out["maximize"] = status_text(window->maximize());
                out["unmaximize"] = status_text(window->unmaximize());
                out["fullscreen_off"] = status_text(window->set_fullscreen(false));
                out["decorations"] = status_text(window->set_decorations(true));
                out["center"] = status_text(window->center());
                auto url = window->current_url();
                out["url"] = url ? *url : url.error();
                out["bad_size"] = status_text(window->set_size(std::nan(""), 100));
                out["bad_address"] = status_text(window->navigate("not an address"));
                out["set_size"] = status_text(window->set_size(640, 480));
                // Delayed work asked for from a worker runs later, on the main thread.
                std::promise<bool> delayed;
                run_on_main_after(std::chrono::milliseconds(50),
                                  [&] { delayed.set_value(on_main_thread()); });
                out["delayed_on_main"] = delayed.get_future().get();
                call->reply(Answer(out));
            } else if (name == "go_on") {
                call->reply(nullptr);
                auto navigated = window->navigate(asset_url("second.html"));
                if (!navigated) ADD_FAILURE() << navigated.error();
            } else {
                auto url = window->current_url();
                call->reply(url ? CommandResult(Answer(json(*url)))
                                : CommandResult(std::unexpected(url.error())));
            }
        }).detach();
        return true;
    };
    auto run = run_app(options, [&](App& app) -> Status {
        auto other = app.create_window(asset_window("other", "blank.html"));
        if (!other) return std::unexpected(other.error());
        auto window = app.create_window(asset_window("main"));
        if (!window) return std::unexpected(window.error());
        events->attach(**window);
        return {};
    });
    ASSERT_EQ(run.reports.size(), 2u);
    json first = json::parse(run.reports[0]);
    json second = json::parse(run.reports[1]);
    ASSERT_EQ(first["page"], "first") << first.dump();
    const json ops = first["ops"];
    for (const char* op : {"show", "other_focus", "set_focus", "maximize", "unmaximize",
                           "fullscreen_off", "decorations", "center", "set_size"}) {
        EXPECT_EQ(ops[op], "ok") << op;
    }
    EXPECT_EQ(ops["url"], asset_url("index.html"));
    EXPECT_EQ(ops["bad_size"], "invalid window size");
    EXPECT_TRUE(ops["bad_address"].get<std::string>().starts_with("invalid address: "));
    EXPECT_EQ(ops["delayed_on_main"], true);
    EXPECT_EQ(ops["focus_came_back"], true);
    // The size asked for is the web view's (inner) size.
    EXPECT_EQ(first["size"], json({640, 480}));
    EXPECT_EQ(second["page"], "second") << second.dump();
    EXPECT_EQ(second["seen_url"], json({{"ok", asset_url("second.html")}}).at("ok"));
    EXPECT_EQ(second["href"], asset_url("second.html"));
    // Events: focus lost and gained again, destruction when the application ended; the
    // listener added from the worker got them too; all on the main thread.
    for (auto* log : {events.get(), worker_events.get()}) {
        EXPECT_TRUE(log->saw(WindowEvent::Kind::FocusLost));
        EXPECT_TRUE(log->saw(WindowEvent::Kind::FocusGained));
        EXPECT_TRUE(log->saw(WindowEvent::Kind::Destroyed));
        EXPECT_EQ(log->off_main, 0);
    }
}

TEST(Window, AWindowThatIsGoneAnswersAnErrorText) {
    auto events = std::make_shared<EventLog>();
    AppOptions options;
    options.assets["/index.html"] = report_page("out.gone = await api.invoke('close_extra');");
    options.permissions->commands = {"close_extra"};
    std::shared_ptr<Window> extra;
    options.handler = [&extra, events](CallPtr call) {
        if (call->command() != "close_extra") return false;
        auto main_window = call->app().get_window("main");
        std::thread([call, extra, main_window, events] {
            json out = json::object();
            out["close"] = status_text(extra->close());
            // close() asks as a user would; the window is gone once its Destroyed event came.
            events->destroyed.get_future().wait();
            out["listed"] = call->app().get_window("extra") != nullptr;
            out["set_size"] = status_text(extra->set_size(300, 200));
            out["maximize"] = status_text(extra->maximize());
            out["show"] = status_text(extra->show());
            out["set_focus"] = status_text(extra->set_focus());
            out["close_again"] = status_text(extra->close());
            out["navigate"] = status_text(extra->navigate(asset_url("index.html")));
            out["clear"] = status_text(extra->clear_browsing_data());
            auto url = extra->current_url();
            out["current_url"] = url ? *url : url.error();
            // A listener for a gone window is dropped; work queued after it still runs.
            extra->on_event([](const WindowEvent&) {});
            std::promise<void> later;
            post_to_main([&] { later.set_value(); });
            later.get_future().wait();
            call->reply(Answer(out));
        }).detach();
        return true;
    };
    auto run = run_app(options, [&](App& app) -> Status {
        auto second = app.create_window(asset_window("extra"));
        if (!second) return std::unexpected(second.error());
        extra = *second;
        events->attach(*extra);
        auto window = app.create_window(asset_window("main"));
        if (!window) return std::unexpected(window.error());
        return {};
    });
    ASSERT_EQ(run.reports.size(), 1u);
    json out = json::parse(run.reports[0])["gone"];
    EXPECT_EQ(out["close"], "ok");
    EXPECT_EQ(out["listed"], false);
    for (const char* op : {"set_size", "maximize", "show", "set_focus", "close_again", "navigate",
                           "clear", "current_url"}) {
        EXPECT_EQ(out[op], "window extra no longer exists") << op;
    }
    EXPECT_TRUE(events->saw(WindowEvent::Kind::CloseRequested));
    EXPECT_EQ(events->kinds.back(), WindowEvent::Kind::Destroyed);
    EXPECT_EQ(events->off_main, 0);
}

// Browsing data cleared from a worker: the cookie and the local storage a remote page set
// are gone for the next page.
TEST(Window, ClearBrowsingDataFromAWorker) {
    const std::string check = report_page(R"JS(
    out.cookie = document.cookie;
    out.stored = localStorage.getItem('k');
    out.phase = location.search;
    if (location.search === '?before') {
      await api.invoke('clear');
      location.href = '/check?after';
    }
    )JS");
    PageServer server({{"/set",
                        "<!doctype html><script>document.cookie = 'k=v; max-age=3600; "
                        "path=/'; localStorage.setItem('k', 'v'); "
                        "location.href = '/check?before';</script>"},
                       {"/check", check}});
    ASSERT_TRUE(server.valid());
    AppOptions options;
    options.reports_expected = 2;
    options.permissions->remote_hosts = {"127.0.0.1"};
    options.permissions->commands = {"clear"};
    options.handler = [](CallPtr call) {
        if (call->command() != "clear") return false;
        auto window = call->calling_window();
        std::thread([call, window] {
            call->reply(window ? ((*window)->clear_browsing_data()
                                      ? CommandResult(nullptr)
                                      : CommandResult(std::unexpected(std::string("failed"))))
                               : CommandResult(std::unexpected(window.error())));
        }).detach();
        return true;
    };
    auto run = run_app(options, [&](App& app) -> Status {
        WindowConfig config;
        config.label = "main";
        config.content = ExternalUrl{server.origin() + "/set"};
        auto window = app.create_window(config);
        if (!window) return std::unexpected(window.error());
        return {};
    });
    ASSERT_EQ(run.reports.size(), 2u);
    json before = json::parse(run.reports[0]);
    json after = json::parse(run.reports[1]);
    EXPECT_EQ(before, json({{"cookie", "k=v"}, {"stored", "v"}, {"phase", "?before"}}));
    EXPECT_EQ(after, json({{"cookie", ""}, {"stored", nullptr}, {"phase", "?after"}}));
    // The server saw the cookie before the clearing and not after.
    std::vector<std::string> cookies;
    for (const auto& seen : server.seen()) {
        if (seen.path.starts_with("/check")) cookies.push_back(seen.path + " " + seen.cookie);
    }
    EXPECT_EQ(cookies, (std::vector<std::string>{"/check?before k=v", "/check?after "}));
}

// The window's permission policy decides a page's location request without a prompt: it
// hears the kind and the page's address, and its answer is what the page sees.
TEST(Window, ThePermissionPolicyDecidesALocationRequest) {
    const std::string geo = report_page(R"JS(
    out.phase = location.search;
    out.code = await new Promise((done) => navigator.geolocation.getCurrentPosition(
        () => done(0), (error) => done(error.code), {timeout: 5000, maximumAge: 0}));
    if (location.search === '?deny') location.href = '/geo?allow';
    )JS");
    PageServer server({{"/geo", geo}});
    ASSERT_TRUE(server.valid());
    AppOptions options;
    options.reports_expected = 2;
    options.permissions->remote_hosts = {"127.0.0.1"};
    std::mutex mutex;
    std::vector<std::pair<std::string, WebPermission>> asked;
    bool asked_off_main = false;
    auto run = run_app(options, [&](App& app) -> Status {
        WindowConfig config;
        config.label = "main";
        config.content = ExternalUrl{server.origin() + "/geo?deny"};
        config.permission_policy = [&](const char* page, WebPermission kind) {
            std::lock_guard lock(mutex);
            asked_off_main = asked_off_main || !on_main_thread();
            std::string address = page ? page : "";
            asked.emplace_back(address, kind);
            return address.ends_with("?allow");
        };
        auto window = app.create_window(config);
        if (!window) return std::unexpected(window.error());
        return {};
    });
    ASSERT_EQ(run.reports.size(), 2u);
    json denied = json::parse(run.reports[0]);
    json allowed = json::parse(run.reports[1]);
    EXPECT_EQ(denied, json({{"phase", "?deny"}, {"code", 1}}));  // PERMISSION_DENIED
    EXPECT_EQ(allowed["phase"], "?allow");
    EXPECT_NE(allowed["code"], 1) << allowed.dump();  // a position or no location service
    std::lock_guard lock(mutex);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::pair(server.origin() + "/geo?deny", WebPermission::geolocation));
    EXPECT_EQ(asked[1], std::pair(server.origin() + "/geo?allow", WebPermission::geolocation));
    EXPECT_FALSE(asked_off_main);
}

}  // namespace
}  // namespace korvi::fw::testing
