/*
 * Puts one web view into a top-level GTK window and steers both. create() checks the
 * configuration, then build() assembles the widgets, connects the signals and starts the first
 * load; after that GTK callbacks become WindowEvents for the listeners. Operations such as
 * set_size or navigate do their work on the main thread and answer an error once the widget is
 * gone, so a handle may outlive its window. A null window_ marks that state: handle_destroyed
 * clears the widget pointers, then tells the application and last the listeners.
 */
#include "framework/gtk_window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cmath>
#include <future>

#include "core/url.hpp"
#include "framework/asset_scheme.hpp"
#include "framework/main_call.hpp"
#include "framework/main_queue.hpp"
#include "framework/scheme_names.hpp"

namespace korvi::fw {
namespace {

using Self = std::shared_ptr<GtkAppWindow>;

// Runs `body` with the live window on the main thread and answers its result; a window
// already destroyed answers the "no longer exists" text.
template <class Body>
auto on_live_window(Self self, Body body) {
    // The closure holds a shared reference, so the object outlives the wait for the main thread.
    // Check and body run in one main-thread task, so the window cannot vanish between them. The
    // body must return an std::expected with a string error, since R is also built from the "no
    // longer exists" text.
    return detail::call_on_main([self = std::move(self), body = std::move(body)]() {
        using R = std::invoke_result_t<Body, GtkAppWindow&>;
        if (self->widget() == nullptr) {
            return R(std::unexpected("window " + self->label() + " no longer exists"));
        }
        return body(*self);
    });
}

bool usable_size(double width, double height) {
    // Refuses NaN, infinities and anything below 1 or above a million, so 0.5 fails and 1 passes.
    // This also keeps the rounded value within int for pixels().
    return std::isfinite(width) && std::isfinite(height) && width >= 1 && height >= 1 &&
           width <= 1'000'000 && height <= 1'000'000;
}

int pixels(double logical) {
    // Rounds to the nearest whole number, halves away from zero: 800.5 becomes 801. Callers check
    // the range with usable_size first.
    return static_cast<int>(std::lround(logical));
}

void add_script(WebKitUserContentManager* scripts, std::string_view source,
                WebKitUserContentInjectedFrames frames) {
    // WebKit wants a null-terminated string, which a string_view does not promise, hence the copy.
    std::string text(source);
    WebKitUserScript* script = webkit_user_script_new(
        text.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts, script);
    // The content manager took its own reference when the script was added, so ours is given back.
    webkit_user_script_unref(script);
}

}  // namespace

GtkAppWindow::GtkAppWindow(std::string label, WindowSetup setup)
    : label_(std::move(label)), setup_(std::move(setup)) {}

GtkAppWindow::~GtkAppWindow() {
    // Only reached on the main thread while the widget lives (the application holds every
    // live window); the handlers must not outlive this object.
    if (window_ != nullptr && on_main_thread()) {
        // Disconnecting comes before the destroy call. Otherwise the "destroy" signal would enter
        // handle_destroyed, whose shared_from_this() throws when the last owner is already gone.
        g_signal_handlers_disconnect_by_data(window_, this);
        if (view_ != nullptr) g_signal_handlers_disconnect_by_data(view_, this);
        gtk_widget_destroy(window_);
    }
}

std::expected<std::shared_ptr<GtkAppWindow>, std::string> GtkAppWindow::create(
    const WindowConfig& config, WindowSetup setup) {
    if (config.label.empty()) return std::unexpected("a window label must not be empty");
    if (!usable_size(config.width, config.height)) {
        return std::unexpected("invalid window size");
    }
    if (config.min_size && !usable_size(config.min_size->first, config.min_size->second)) {
        return std::unexpected("invalid minimum window size");
    }
    // The shared_ptr must exist before build() connects any signal, because handle_destroyed
    // relies on shared_from_this().
    std::shared_ptr<GtkAppWindow> window(new GtkAppWindow(config.label, std::move(setup)));
    if (auto built = window->build(config); !built) return std::unexpected(built.error());
    return window;
}

// Scripts, settings and signal handlers are all in place before the address is loaded at the end,
// so the first document already gets them.
Status GtkAppWindow::build(const WindowConfig& config) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_default_size(window, pixels(config.width), pixels(config.height));
    if (setup_.icon != nullptr) gtk_window_set_icon(window, setup_.icon);

    auto scripts = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    // The page API first, in every frame; then the application's scripts, top frame only.
    add_script(scripts.get(), setup_.page_api_script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
    for (const auto& source : config.initialization_scripts) {
        add_script(scripts.get(), source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
    }
    // Both properties can be given only at construction, so the content manager with its scripts
    // has to be ready by now.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", setup_.context,
                                         "user-content-manager", scripts.get(), nullptr));
    if (config.min_size) {
        // The minimum applies to the web view, not the window: with 400 x 300 the page keeps that
        // area and a menu bar adds its height on top.
        gtk_widget_set_size_request(GTK_WIDGET(view_), pixels(config.min_size->first),
                                    pixels(config.min_size->second));
    }
    // File drops: the framework adds no drag-and-drop handling of its own, so drops always
    // reach the web view and the page.
    content_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // Packed from the end and expanding, so the page fills whatever a menu bar, packed from the
    // start by set_menu_bar, leaves over.
    gtk_box_pack_end(GTK_BOX(content_), GTK_WIDGET(view_), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), content_);
    gtk_widget_show(content_);
    accel_group_ = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
    gtk_window_add_accel_group(window, accel_group_.get());

    // The handlers receive a plain this that holds no reference. They are disconnected in
    // handle_destroyed or, if the widget still lives, in the destructor.
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(&GtkAppWindow::on_focus_in), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(&GtkAppWindow::on_focus_out), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkAppWindow::on_delete), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkAppWindow::on_configure), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(&GtkAppWindow::on_destroy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkAppWindow::on_load_changed), this);
    if (config.media_streams) {
        WebKitSettings* settings = webkit_web_view_get_settings(view_);
        webkit_settings_set_enable_webrtc(settings, TRUE);
        webkit_settings_set_enable_media_stream(settings, TRUE);
    }
    if (config.permission_policy) {
        permission_policy_ = config.permission_policy;
        // Connected only when there is a policy, so on_permission_request can call it without
        // testing for one.
        g_signal_connect(view_, "permission-request",
                         G_CALLBACK(&GtkAppWindow::on_permission_request), this);
    }

    if (config.maximized) gtk_window_maximize(window);
    // Decides whether the window takes the keyboard focus when it first appears, so it is set
    // before the window is shown.
    gtk_window_set_focus_on_map(window, config.focused);
    // The view is shown even if the window stays hidden; a later show() then needs to reveal only
    // the top level.
    gtk_widget_show(GTK_WIDGET(view_));

    std::string address = std::visit(
        [](const auto& content) -> std::string {
            using T = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<T, ExternalUrl>) {
                // An external address is loaded as given; other content names a path that is
                // served through the asset scheme.
                return content.href;
            } else {
                return asset_url(content.path);
            }
        },
        config.content);
    webkit_web_view_load_uri(view_, address.c_str());

    if (config.visible) {
        gtk_widget_show(window_);
        if (config.focused) gtk_window_present(window);
    }
    return {};
}

Status GtkAppWindow::gone() const {
    return std::unexpected("window " + label_ + " no longer exists");
}

void GtkAppWindow::notify(WindowEvent::Kind kind) {
    WindowEvent event{kind};
    // Looping over the copy keeps the iterators valid when a listener registers another one, which
    // then hears only later events. Each call has its own try block, so one failing listener does
    // not silence the rest.
    auto listeners = listeners_;  // a listener may add listeners
    for (auto& listener : listeners) {
        try {
            listener(event);
        } catch (...) {
            // A listener's failure must not unwind into GTK.
        }
    }
}

int GtkAppWindow::on_focus_in(GtkWidget*, void*, void* self) {
    static_cast<GtkAppWindow*>(self)->notify(WindowEvent::Kind::FocusGained);
    // FALSE lets GTK go on with its own focus handling.
    return FALSE;
}

int GtkAppWindow::on_focus_out(GtkWidget*, void*, void* self) {
    static_cast<GtkAppWindow*>(self)->notify(WindowEvent::Kind::FocusLost);
    return FALSE;
}

int GtkAppWindow::on_delete(GtkWidget*, void*, void* self) {
    // Listeners are told but cannot veto, since they return nothing. Destroyed follows once GTK
    // has torn the window down.
    static_cast<GtkAppWindow*>(self)->notify(WindowEvent::Kind::CloseRequested);
    return FALSE;  // go on: the window is destroyed
}

int GtkAppWindow::on_configure(GtkWidget*, void*, void* self) {
    // GTK now knows the real geometry, so the size remembered by set_size is dropped and center()
    // asks GTK again.
    static_cast<GtkAppWindow*>(self)->pending_size_.reset();
    return FALSE;
}

void GtkAppWindow::on_destroy(GtkWidget*, void* self) {
    static_cast<GtkAppWindow*>(self)->handle_destroyed();
}

void GtkAppWindow::on_load_changed(WebKitWebView*, int event, void* self) {
    auto* window = static_cast<GtkAppWindow*>(self);
    // Only the commit counts: in the earlier load stages the old document is still the one in the
    // view, and its listeners must keep working.
    if (event == WEBKIT_LOAD_COMMITTED && window->setup_.on_new_document) {
        window->setup_.on_new_document(window->label_);
    }
}

int GtkAppWindow::on_permission_request(WebKitWebView* view, void* request, void* self) {
    auto* permission = WEBKIT_PERMISSION_REQUEST(request);
    // Requests that are neither for location nor for camera and microphone still reach the policy,
    // as "other".
    WebPermission kind = WebPermission::other;
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
        kind = WebPermission::geolocation;
    } else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        kind = WebPermission::user_media;
    }
    // Starts as a refusal, so a policy that throws ends in a denial.
    bool granted = false;
    try {
        granted = static_cast<GtkAppWindow*>(self)->permission_policy_(
            webkit_web_view_get_uri(view), kind);
    } catch (...) {
        // A failing policy grants nothing and must not unwind into GTK.
    }
    if (granted) {
        webkit_permission_request_allow(permission);
    } else {
        webkit_permission_request_deny(permission);
    }
    return TRUE;  // decided here: no prompt follows
}

void GtkAppWindow::handle_destroyed() {
    // A second call finds window_ null and does nothing.
    if (window_ == nullptr) return;
    // The application may drop its reference below; stay alive to the end of this call.
    auto keep = shared_from_this();
    g_signal_handlers_disconnect_by_data(window_, this);
    // The view is still valid here: handlers of "destroy" run before GTK's own cleanup takes the
    // children apart.
    g_signal_handlers_disconnect_by_data(view_, this);
    // Cleared before anyone is told, so a callback that uses this window finds it gone instead of
    // touching dying widgets.
    window_ = nullptr;
    view_ = nullptr;
    content_ = nullptr;
    menu_bar_ = nullptr;
    // Unlisted first, so whoever hears Destroyed no longer finds the window by its label.
    // Its menus go with it and take their accelerators out of the group first.
    if (setup_.on_destroyed) setup_.on_destroyed(label_);
    accel_group_.reset();
    notify(WindowEvent::Kind::Destroyed);
    // Frees whatever the listeners captured; a captured reference to this window would otherwise
    // keep it alive for good.
    listeners_.clear();
}

void GtkAppWindow::set_menu_bar(GtkWidget* bar) {
    // Does nothing for a window that is gone or for the bar already shown. A null bar just takes
    // the current one away.
    if (content_ == nullptr || bar == menu_bar_) return;
    // Removes the old bar only if it still sits in this box, since removing a widget from a
    // container that is not its parent is an error in GTK.
    if (menu_bar_ != nullptr && gtk_widget_get_parent(menu_bar_) == content_) {
        gtk_container_remove(GTK_CONTAINER(content_), menu_bar_);
    }
    menu_bar_ = bar;
    if (bar == nullptr) return;
    gtk_box_pack_start(GTK_BOX(content_), bar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(content_), bar, 0);
    gtk_widget_show(bar);
}

void GtkAppWindow::destroy() {
    // Runs handle_destroyed before it returns, through the "destroy" signal. Unlike close(), it
    // raises no CloseRequested.
    if (window_ != nullptr) gtk_widget_destroy(window_);
}

Status GtkAppWindow::set_fullscreen(bool on) {
    // Success means the window manager was asked, not that the state has changed already; the same
    // holds for maximize() and unmaximize().
    return on_live_window(shared_from_this(), [on](GtkAppWindow& w) -> Status {
        if (on) {
            gtk_window_fullscreen(GTK_WINDOW(w.widget()));
        } else {
            gtk_window_unfullscreen(GTK_WINDOW(w.widget()));
        }
        return {};
    });
}

Status GtkAppWindow::maximize() {
    return on_live_window(shared_from_this(), [](GtkAppWindow& w) -> Status {
        gtk_window_maximize(GTK_WINDOW(w.widget()));
        return {};
    });
}

Status GtkAppWindow::unmaximize() {
    return on_live_window(shared_from_this(), [](GtkAppWindow& w) -> Status {
        gtk_window_unmaximize(GTK_WINDOW(w.widget()));
        return {};
    });
}

Status GtkAppWindow::set_size(double logical_width, double logical_height) {
    // Checked on the caller's thread, so a bad size fails without a trip to the main thread.
    if (!usable_size(logical_width, logical_height)) {
        return std::unexpected("invalid window size");
    }
    return on_live_window(shared_from_this(), [=](GtkAppWindow& w) -> Status {
        const int width = pixels(logical_width);
        const int height = pixels(logical_height);
        gtk_window_resize(GTK_WINDOW(w.widget()), width, height);
        // The resize takes effect later, and until then GTK still reports the old size.
        // Remembering the new one lets a center() right after this use the right numbers.
        w.pending_size_ = std::pair{width, height};
        return {};
    });
}

Status GtkAppWindow::center() {
    return on_live_window(shared_from_this(), [](GtkAppWindow& w) -> Status {
        GtkWindow* window = GTK_WINDOW(w.widget());
        // Null until the window has been realized, so there is no monitor to measure against yet.
        GdkWindow* surface = gtk_widget_get_window(w.widget());
        if (surface == nullptr) {
            // Not on screen yet: the window system places it when it is shown.
            gtk_window_set_position(window, GTK_WIN_POS_CENTER);
            return {};
        }
        GdkMonitor* monitor =
            gdk_display_get_monitor_at_window(gtk_widget_get_display(w.widget()), surface);
        if (monitor == nullptr) return std::unexpected("the window is on no monitor");
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        int width = 0;
        int height = 0;
        if (w.pending_size_) {
            std::tie(width, height) = *w.pending_size_;
        } else {
            gtk_window_get_size(window, &width, &height);
        }
        // Centres within the work area, which leaves out panels. An area of 1920 x 1050 at (0, 30)
        // and a window of 800 x 600 give x = 0 + 1120 / 2 = 560 and y = 30 + 450 / 2 = 255. A
        // window wider than the area gets a negative offset and sticks out on both sides.
        gtk_window_move(window, area.x + (area.width - width) / 2,
                        area.y + (area.height - height) / 2);
        return {};
    });
}

Status GtkAppWindow::show() {
    return on_live_window(shared_from_this(), [](GtkAppWindow& w) -> Status {
        gtk_widget_show(w.widget());
        // A minimized window still counts as shown for GTK, so showing alone would not bring it
        // back.
        gtk_window_deiconify(GTK_WINDOW(w.widget()));
        return {};
    });
}

Status GtkAppWindow::set_focus() {
    return on_live_window(shared_from_this(), [](GtkAppWindow& w) -> Status {
        gtk_window_present(GTK_WINDOW(w.widget()));
        // Raising the window does not choose a widget; the view takes the focus so that keys go to
        // the page.
        gtk_widget_grab_focus(GTK_WIDGET(w.web_view()));
        return {};
    });
}

Status GtkAppWindow::set_decorations(bool on) {
    return on_live_window(shared_from_this(), [on](GtkAppWindow& w) -> Status {
        gtk_window_set_decorated(GTK_WINDOW(w.widget()), on);
        return {};
    });
}

Status GtkAppWindow::close() {
    return on_live_window(shared_from_this(), [](GtkAppWindow& w) -> Status {
        // As if the user closed it: close-requested, then destroyed.
        gtk_window_close(GTK_WINDOW(w.widget()));
        return {};
    });
}

Status GtkAppWindow::navigate(const std::string& url) {
    // An invalid address is refused before the main thread is involved; what gets loaded is the
    // parsed form, not the caller's text.
    auto parsed = core::parse_url(url);
    if (!parsed) return std::unexpected("invalid address: " + parsed.error().message);
    return on_live_window(shared_from_this(), [href = parsed->href()](GtkAppWindow& w) -> Status {
        webkit_web_view_load_uri(w.web_view(), href.c_str());
        return {};
    });
}

std::expected<std::string, std::string> GtkAppWindow::current_url() {
    return on_live_window(shared_from_this(),
                          [](GtkAppWindow& w) -> std::expected<std::string, std::string> {
                              const char* uri = webkit_web_view_get_uri(w.web_view());
                              // The view has no address before its first load, and a std::string
                              // must not be built from null.
                              return std::string(uri ? uri : "");
                          });
}

namespace {

// Shared by the waiting caller and the engine's callback, so the promise stays valid even if the
// caller stops waiting first.
struct ClearWait {
    std::promise<Status> done;
};

void start_clear(WebKitWebsiteDataManager* manager, std::shared_ptr<ClearWait> wait) {
    // A C callback carries just one raw pointer, so the shared_ptr itself goes on the heap. The
    // callback takes it into a unique_ptr and frees it on success and failure alike.
    auto* holder = new std::shared_ptr<ClearWait>(std::move(wait));
    // A time span of 0 clears data of every age.
    webkit_website_data_manager_clear(
        manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<ClearWait>> holder(
                static_cast<std::shared_ptr<ClearWait>*>(data));
            GErrorPtr error;
            if (webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source),
                                                         result, error.out())) {
                (*holder)->done.set_value({});
            } else {
                (*holder)->done.set_value(std::unexpected(std::string(error.message())));
            }
        },
        holder);
}

}  // namespace

Status GtkAppWindow::clear_browsing_data() {
    auto wait = std::make_shared<ClearWait>();
    auto result = wait->done.get_future();
    if (on_main_thread()) {
        if (window_ == nullptr) return gone();
        start_clear(setup_.data_manager, wait);
        // Wait here, letting the main loop run, until the engine has cleared the data.
        while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            // Blocking on the future would hang, because the engine's answer arrives through this
            // same loop. TRUE sleeps until there is something to dispatch, so the wait does not
            // spin; other events are handled meanwhile.
            g_main_context_iteration(nullptr, TRUE);
        }
        return result.get();
    }
    bool posted = post_to_main([self = shared_from_this(), wait] {
        // window_ belongs to the main thread, so it is looked at here and not before posting.
        if (self->widget() == nullptr) {
            wait->done.set_value(self->gone());
            return;
        }
        start_clear(self->setup_.data_manager, wait);
    });
    if (!posted) return std::unexpected(std::string(detail::kMainLoopGone));
    // The engine answers on the main loop; if that loop ends first, stop waiting.
    while (result.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
        if (!detail::MainQueue::instance().is_open()) {
            return std::unexpected(std::string(detail::kMainLoopGone));
        }
    }
    return result.get();
}

void GtkAppWindow::on_event(std::function<void(const WindowEvent&)> listener) {
    auto added = detail::call_on_main(
        [self = shared_from_this(), listener = std::move(listener)]() -> Status {
            // The error goes no further: registering on a window that is gone has no effect. The
            // list is changed on the main thread only and so needs no lock.
            if (self->widget() == nullptr) return self->gone();
            self->listeners_.push_back(listener);
            return {};
        });
    (void)added;
}

std::string GtkAppWindow::top_origin() const {
    if (view_ == nullptr) return "null";
    const char* uri = webkit_web_view_get_uri(view_);
    if (uri == nullptr) return "null";
    std::string_view address(uri);
    // With the slash included, an address that merely begins with the same characters and
    // continues its host name does not count as the application's own. "null" is the answer when
    // there is no view, no address or no parsable one.
    std::string asset_prefix = std::string(kAssetOrigin) + "/";
    if (address.starts_with(asset_prefix)) return std::string(kAssetOrigin);
    auto parsed = core::parse_url(address);
    return parsed ? parsed->origin() : std::string("null");
}

void GtkAppWindow::run_script(const std::string& script) {
    if (view_ == nullptr) return;
    // The length is passed along, so the script need not be measured by its terminator. Without a
    // callback, the script's result and errors are not reported.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace korvi::fw
