#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/app.hpp"
#include "framework/glib_handles.hpp"
#include "framework/window.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkAccelGroup GtkAccelGroup;
typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebsiteDataManager WebKitWebsiteDataManager;

namespace korvi::fw {

// What a new window needs from its application.
struct WindowSetup {
    WebKitWebContext* context = nullptr;
    WebKitWebsiteDataManager* data_manager = nullptr;
    GdkPixbuf* icon = nullptr;  // may be null
    std::string_view page_api_script;
    // Main thread: a new top document was committed / the window was destroyed.
    std::function<void(const std::string& label)> on_new_document;
    std::function<void(const std::string& label)> on_destroyed;
};

// A GtkWindow holding one WebKitWebView. The GTK objects are touched on the main thread only;
// the public operations marshal there from other threads. After the window is destroyed
// every operation answers an error text.
class GtkAppWindow final : public Window, public std::enable_shared_from_this<GtkAppWindow> {
  public:
    // Main thread. The window exists (and is shown when asked) when this returns.
    static std::expected<std::shared_ptr<GtkAppWindow>, std::string> create(
        const WindowConfig& config, WindowSetup setup);
    ~GtkAppWindow() override;

    const std::string& label() const override { return label_; }

    Status set_fullscreen(bool on) override;
    Status maximize() override;
    Status unmaximize() override;
    Status set_size(double logical_width, double logical_height) override;
    Status center() override;
    Status show() override;
    Status set_focus() override;
    Status set_decorations(bool on) override;
    Status close() override;

    Status navigate(const std::string& url) override;
    std::expected<std::string, std::string> current_url() override;
    Status clear_browsing_data() override;

    void on_event(std::function<void(const WindowEvent&)> listener) override;

    // Main thread only.
    WebKitWebView* web_view() const { return view_; }
    GtkWidget* widget() const { return window_; }
    // The origin of the top page as the engine writes it in an Origin header ("null" when
    // it has none), for matching listeners to the document that registered them.
    std::string top_origin() const;
    void run_script(const std::string& script);
    void destroy();
    // The window's keyboard accelerators (its menu bar's items), null once destroyed.
    GtkAccelGroup* accel_group() const { return accel_group_.get(); }
    // Shows `bar` above the web view in place of the current one; null shows none.
    void set_menu_bar(GtkWidget* bar);

  private:
    GtkAppWindow(std::string label, WindowSetup setup);
    Status build(const WindowConfig& config);
    Status gone() const;
    void notify(WindowEvent::Kind kind);
    void handle_destroyed();

    static int on_focus_in(GtkWidget*, void*, void* self);
    static int on_focus_out(GtkWidget*, void*, void* self);
    static int on_delete(GtkWidget*, void*, void* self);
    static int on_configure(GtkWidget*, void*, void* self);
    static void on_destroy(GtkWidget*, void* self);
    static void on_load_changed(WebKitWebView*, int event, void* self);
    static int on_permission_request(WebKitWebView*, void* request, void* self);

    const std::string label_;
    WindowSetup setup_;
    GtkWidget* window_ = nullptr;  // owned by GTK's list of toplevels until destroyed
    WebKitWebView* view_ = nullptr;
    GtkWidget* content_ = nullptr;   // the vertical box: menu bar, then web view
    GtkWidget* menu_bar_ = nullptr;  // owned by whoever made it; the box holds a reference
    GObjectPtr<GtkAccelGroup> accel_group_;
    std::vector<std::function<void(const WindowEvent&)>> listeners_;
    WebPermissionPolicy permission_policy_;
    // A size asked for but not yet confirmed by the window system; centring uses it.
    std::optional<std::pair<int, int>> pending_size_;
};

}  // namespace korvi::fw
