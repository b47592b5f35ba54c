/*
 * Brings up GTK and the web context, runs the one main loop and keeps the table of open windows.
 * App::build prepares everything; the setup step then runs inside the loop, which ends when the
 * last window is gone or an exit is requested. New windows are built on the main thread, and each
 * destroyed window reports back so that what is kept under its label goes too. windows_mutex_
 * guards the label map and the opening order, and is let go before a window is created, destroyed
 * or sent a script.
 */
#include "framework/gtk_app.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/log.hpp"
#include "framework/asset_scheme.hpp"
#include "framework/ipc_router.hpp"
#include "framework/main_call.hpp"
#include "framework/main_queue.hpp"
#include "framework/page_api.hpp"

namespace korvi::fw {
namespace {

// The default icon as a pixbuf of its own: GdkPixbuf keeps straight (not premultiplied)
// alpha, so transparent and half-transparent pixels stay as drawn.
GObjectPtr<GdkPixbuf> icon_pixbuf(const Icon& icon) {
    // An empty handle stands for "no icon", and GtkAppWindow::build skips setting one when it gets
    // null.
    if (icon.rgba == nullptr || icon.width == 0 || icon.height == 0) return {};
    // Four bytes per pixel and no row padding: a 32 x 32 icon takes 4096 bytes, with a row stride
    // of 128. Starting from gsize makes the whole product gsize arithmetic.
    const gsize size = gsize{icon.width} * icon.height * 4;
    // g_bytes_new copies the pixels and the pixbuf keeps its own reference to the bytes, so the
    // result does not depend on how long icon.rgba lives.
    GBytesPtr pixels(g_bytes_new(icon.rgba, size));
    auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
        pixels.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
        static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
    return pixbuf;
}

}  // namespace

std::expected<std::unique_ptr<App>, std::string> App::build(AppContext context,
                                                            CommandHandler handler,
                                                            SetupStep setup) {
    if (!context.permissions) {
        return std::unexpected("the application context has no permission tables");
    }
    // Plain GTK, no application object with an identifier: a second process of the program
    // is an application of its own and never hands its work to the first.
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected("cannot open the display");
    // The windows' WM_CLASS names the application, not whatever the binary is called, so
    // a desktop entry's StartupWMClass matches every install of it.
    if (!context.name.empty()) gdk_set_program_class(context.name.c_str());
    detail::MainQueue::instance().open_on_current_thread();
    auto app = std::make_unique<AppImpl>(std::move(context), std::move(handler), std::move(setup));
    // On failure the AppImpl is destroyed right here with web_ still null, which is why its
    // destructor tests that pointer.
    if (auto started = app->start(); !started) return std::unexpected(started.error());
    return app;
}

AppImpl::AppImpl(AppContext context, CommandHandler handler, SetupStep setup)
    : context_(std::move(context)), handler_(std::move(handler)), setup_(std::move(setup)) {}

Status AppImpl::start() {
    // Both handlers capture this, so the destructor detaches the web context before the object
    // goes away.
    auto web = WebContext::create(
        context_.identifier,
        [this](WebKitURISchemeRequest* request) { serve_asset(request, context_.assets.get()); },
        [this](WebKitURISchemeRequest* request) { route_ipc_request(*this, request); });
    if (!web) return std::unexpected(web.error());
    web_ = std::move(*web);
    icon_ = icon_pixbuf(context_.default_icon);
    return {};
}

AppImpl::~AppImpl() {
    // Windows go first: their destruction comes back through window_destroyed, which still needs
    // the events, menus and resources of this object.
    destroy_windows();
    if (web_) web_->detach();
    web_.reset();
}

int AppImpl::run_loop() {
    // A repeated call neither runs setup nor enters the loop again; it only answers the recorded
    // exit code.
    if (loop_ran_) return exit_code_.load();
    loop_ran_ = true;
    // The setup step runs once, as the first thing the running loop does.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
            auto* app = static_cast<AppImpl*>(data);
            // An empty setup step counts as success.
            Status done = app->setup_ ? app->setup_(*app) : Status{};
            if (!done) {
                core::log_line("application setup failed: " + done.error());
                std::abort();
            }
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    gtk_main();
    // gtk_main has returned, so unless loops are nested gtk_main_level() is 0 and the windows
    // destroyed next ask for no further quit.
    detail::MainQueue::instance().close();
    destroy_windows();
    return exit_code_.load();
}

void AppImpl::run() {
    int code = run_loop();
    pre_exit_cleanup();
    // Threads of the run time may still be working: end the process without unwinding
    // static state under them.
    std::_Exit(code);
}

std::expected<std::shared_ptr<Window>, std::string> AppImpl::create_window(WindowConfig config) {
    return detail::call_on_main(
        [this,
         config = std::move(config)]() -> std::expected<std::shared_ptr<Window>, std::string> {
            auto window = create_window_here(config);
            if (!window) return std::unexpected(window.error());
            return std::shared_ptr<Window>(std::move(*window));
        });
}

std::expected<std::shared_ptr<GtkAppWindow>, std::string> AppImpl::create_window_here(
    const WindowConfig& config) {
    {
        // The lock covers only the check, not the building. No other creation can slip in between
        // from another thread, because create_window hands all of this to the main thread.
        std::lock_guard lock(windows_mutex_);
        if (windows_.contains(config.label)) {
            return std::unexpected("a window labelled " + config.label + " already exists");
        }
    }
    WindowSetup setup;
    setup.context = web_->context();
    setup.data_manager = web_->data_manager();
    // The icon is lent as a plain pointer; icon_ keeps the reference.
    setup.icon = icon_.get();
    setup.page_api_script = page_api_script();
    // Once a new page has replaced the old one, the old page's event listeners under this label
    // are dropped.
    setup.on_new_document = [this](const std::string& label) { events_.forget_window(label); };
    setup.on_destroyed = [this](const std::string& label) { window_destroyed(label); };
    auto window = GtkAppWindow::create(config, std::move(setup));
    if (!window) return window;
    {
        std::lock_guard lock(windows_mutex_);
        // Map and order list change under one lock, because windows_in_opening_order looks each
        // listed label up with at(), which throws on a missing one.
        windows_.emplace(config.label, *window);
        opening_order_.push_back(config.label);
    }
    menus_.window_opened(*window);
    return window;
}

std::shared_ptr<Window> AppImpl::get_window(std::string_view label) {
    return gtk_window(label);
}

std::shared_ptr<GtkAppWindow> AppImpl::gtk_window(std::string_view label) {
    std::lock_guard lock(windows_mutex_);
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<GtkAppWindow>> AppImpl::windows_in_opening_order() {
    std::lock_guard lock(windows_mutex_);
    std::vector<std::shared_ptr<GtkAppWindow>> windows;
    windows.reserve(opening_order_.size());
    for (const auto& label : opening_order_) windows.push_back(windows_.at(label));
    return windows;
}

std::shared_ptr<GtkAppWindow> AppImpl::window_for_view(WebKitWebView* view) {
    // A window whose view is already gone has a null view too, so a null argument must not reach
    // the comparison.
    if (view == nullptr) return nullptr;
    std::lock_guard lock(windows_mutex_);
    for (const auto& [label, window] : windows_) {
        if (window->web_view() == view) return window;
    }
    return nullptr;
}

void AppImpl::window_destroyed(const std::string& label) {
    // Everything kept under the label is dropped before the label becomes free, so a later window
    // of the same name starts without leftovers.
    events_.forget_window(label);
    menus_.window_closed(label);
    resources_.drop_owner(label);
    bool none_left = false;
    {
        std::lock_guard lock(windows_mutex_);
        windows_.erase(label);
        std::erase(opening_order_, label);
        none_left = windows_.empty();
    }
    // All windows closed: the loop ends and with it the application.
    if (none_left && gtk_main_level() > 0) gtk_main_quit();
}

void AppImpl::destroy_windows() {
    std::vector<std::shared_ptr<GtkAppWindow>> windows;
    {
        std::lock_guard lock(windows_mutex_);
        // Works on a copy: destroy() leads straight into window_destroyed, which takes the same
        // non-recursive mutex and erases from the map. The copies also keep the windows alive
        // through the loop.
        for (const auto& [label, window] : windows_) windows.push_back(window);
    }
    for (const auto& window : windows) window->destroy();
    std::lock_guard lock(windows_mutex_);
    windows_.clear();
    opening_order_.clear();
}

void AppImpl::emit(std::string_view event, const Answer& payload) {
    // Event name and payload are copied into the task, since the caller's view may be gone when it
    // runs.
    run_on_main([this, event = std::string(event), json = payload.json]() mutable {
        emit_json(std::nullopt, event, std::move(json));
    });
}

void AppImpl::emit_json(const std::optional<std::string>& target, std::string_view event,
                        std::string payload_json) {
    if (!valid_event_name(event)) return;
    std::vector<std::shared_ptr<GtkAppWindow>> windows;
    {
        std::lock_guard lock(windows_mutex_);
        for (const auto& [label, window] : windows_) {
            if (!target || *target == label) windows.push_back(window);
        }
    }
    for (const auto& window : windows) {
        // Handlers are chosen by the window's current top origin as well as its label, and a
        // window without a match gets no script at all.
        auto handlers = events_.handlers(window->label(), event, window->top_origin());
        if (handlers.empty()) continue;
        window->run_script(event_dispatch_script(event, payload_json, handlers));
    }
}

bool AppImpl::request_exit(int code) {
    bool first = false;
    // The first request decides the code: after request_exit(3), a request_exit(5) still leaves 3,
    // though it posts a quit as well. The result tells whether the quit could be posted, not
    // whether the code was taken.
    if (exit_requested_.compare_exchange_strong(first, true)) exit_code_.store(code);
    return post_to_main([] {
        if (gtk_main_level() > 0) gtk_main_quit();
    });
}

void AppImpl::pre_exit_cleanup() {
    detail::MainQueue::instance().close();
    // Widgets may be touched on the main thread only, so a call from another thread leaves the
    // windows standing.
    if (on_main_thread()) destroy_windows();
    // Flushes every open output stream, because std::_Exit in run() need not do so.
    std::fflush(nullptr);
}

}  // namespace korvi::fw
