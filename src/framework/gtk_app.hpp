#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/event_hub.hpp"
#include "framework/glib_handles.hpp"
#include "framework/gtk_window.hpp"
#include "framework/menu_registry.hpp"
#include "framework/resources.hpp"
#include "framework/web_context.hpp"

typedef struct _GdkPixbuf GdkPixbuf;

namespace korvi::fw {

// The application on GTK 3 and WebKitGTK: one process-wide main loop, one web context for
// all windows, the windows by label, page events and the exit request.
class AppImpl final : public App {
  public:
    AppImpl(AppContext context, CommandHandler handler, SetupStep setup);
    ~AppImpl() override;

    // Second half of App::build (main thread): the web context and the window icon.
    Status start();

    [[noreturn]] void run() override;
    // Runs the setup step and the main loop; once the loop has ended, closes the main queue,
    // destroys the remaining windows and answers the requested exit code. run() is this
    // followed by the process exit.
    int run_loop();

    const AppContext& context() const override { return context_; }
    std::expected<std::shared_ptr<Window>, std::string> create_window(WindowConfig) override;
    std::shared_ptr<Window> get_window(std::string_view label) override;
    void emit(std::string_view event, const Answer& payload) override;
    bool request_exit(int code) override;
    void pre_exit_cleanup() override;

    // Main thread.
    std::shared_ptr<GtkAppWindow> window_for_view(WebKitWebView* view);
    std::shared_ptr<GtkAppWindow> gtk_window(std::string_view label);
    // The open windows in the order they were opened.
    std::vector<std::shared_ptr<GtkAppWindow>> windows_in_opening_order();
    EventHub& events() { return events_; }
    // What pages made (images, menus) and where menus are shown.
    ResourceTable& resources() { return resources_; }
    MenuRegistry& menus() { return menus_; }
    const CommandHandler& command_handler() const { return handler_; }
    const WebContext& web_context() const { return *web_; }
    // Hands `payload_json` to the listeners of `event` in one window (`target`) or in all.
    void emit_json(const std::optional<std::string>& target, std::string_view event,
                   std::string payload_json);

  private:
    std::expected<std::shared_ptr<GtkAppWindow>, std::string> create_window_here(
        const WindowConfig& config);
    void window_destroyed(const std::string& label);
    void destroy_windows();

    const AppContext context_;
    const CommandHandler handler_;
    const SetupStep setup_;
    std::unique_ptr<WebContext> web_;
    GObjectPtr<GdkPixbuf> icon_;
    EventHub events_;
    ResourceTable resources_;
    MenuRegistry menus_{*this};

    mutable std::mutex windows_mutex_;
    std::map<std::string, std::shared_ptr<GtkAppWindow>, std::less<>> windows_;
    std::vector<std::string> opening_order_;  // the labels of windows_

    std::atomic<bool> exit_requested_{false};
    std::atomic<int> exit_code_{0};
    bool loop_ran_ = false;
};

}  // namespace korvi::fw
