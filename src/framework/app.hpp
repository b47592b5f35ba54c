#pragma once
#include <any>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "framework/app_context.hpp"
#include "framework/call.hpp"
#include "framework/json.hpp"
#include "framework/window.hpp"

namespace korvi::fw {

struct ExternalUrl {
    std::string href;  // an absolute, already-parsed address
};
struct AppAsset {
    std::string path;  // relative asset path such as "index.html"
};

// A permission a page asks for: its location, the camera or microphone, or anything else.
enum class WebPermission { geolocation, user_media, other };
// Decides a page's permission request without asking the user: true grants it. The page's
// address is the web view's current one (null when it has none). Main thread.
using WebPermissionPolicy = std::function<bool(const char* page_address, WebPermission)>;

struct WindowConfig {
    std::string label;
    std::variant<ExternalUrl, AppAsset> content;
    std::string title;
    double width = 800;  // inner size, logical pixels
    double height = 600;
    std::optional<std::pair<double, double>> min_size;
    bool maximized = false;
    bool visible = true;
    bool focused = true;
    bool file_drop_handling = true;  // false: drops are left to the web view and page
    // Run in the top frame only, at document start, on every load, before the page's scripts.
    std::vector<std::string> initialization_scripts;
    bool media_streams = false;  // WebRTC and media streams switched on
    // Unset: the engine's own handling of permission requests.
    WebPermissionPolicy permission_policy;
};

// The application: GTK main loop, windows, managed state, events and exit.
// One per process.
class App {
  public:
    // The framework hands every admitted own-command call to the handler. It answers
    // true when it took the call (it has replied or will reply), false when the name is
    // not one of its own; the framework then answers "Command <name> not found".
    using CommandHandler = std::function<bool(CallPtr)>;
    using SetupStep = std::function<Status(App&)>;

    static std::expected<std::unique_ptr<App>, std::string> build(AppContext context,
                                                                  CommandHandler handler,
                                                                  SetupStep setup);
    virtual ~App() = default;

    // Runs the main loop; runs the setup step once when the loop is ready (a failed setup
    // is fatal). When the loop ends the process exits with the requested code (0 by default).
    [[noreturn]] virtual void run() = 0;

    virtual const AppContext& context() const = 0;

    // Windows (any thread).
    virtual std::expected<std::shared_ptr<Window>, std::string> create_window(WindowConfig) = 0;
    virtual std::shared_ptr<Window> get_window(std::string_view label) = 0;

    // Emits an event to every page's listeners (any thread). The payload is JSON text
    // (Answer converts from Json and OrderedJson), so a fixed record keeps its field order.
    virtual void emit(std::string_view event, const Answer& payload) = 0;

    // Asks the main loop to quit with `code`. Answers false when the request cannot be
    // delivered (the loop is gone); the caller may then run pre_exit_cleanup() and exit.
    virtual bool request_exit(int code) = 0;
    virtual void pre_exit_cleanup() = 0;

    // Application-managed state by type; the first registration of a type wins.
    template <class T>
    bool manage(std::shared_ptr<T> value) {
        std::lock_guard lock(state_mutex_);
        return states_.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
    }
    template <class T>
    std::shared_ptr<T> state() const {
        std::lock_guard lock(state_mutex_);
        auto it = states_.find(std::type_index(typeid(T)));
        return it == states_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }

  private:
    mutable std::mutex state_mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

// Runs `fn` on the main thread. On the main thread itself it runs at once. Off the main
// thread, once the main loop has ended, `fn` is dropped unrun.
void run_on_main(std::function<void()> fn);
bool on_main_thread();
// Queues `fn` for the main loop from any thread (never at once). Answers false, dropping
// `fn`, when the main loop has ended.
bool post_to_main(std::function<void()> fn);
// Runs `fn` on the main loop once `delay` has passed (any thread). Work still waiting when
// the loop ends is dropped unrun.
void run_on_main_after(std::chrono::milliseconds delay, std::function<void()> fn);

// Runs `fn` on the main thread and waits for its result (at once on the main thread).
// When the main loop has ended, or ends before `fn` ran, this throws std::future_error
// (broken promise) instead of waiting for ever.
template <class F>
auto run_on_main_sync(F&& fn) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (on_main_thread()) return fn();
    auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(fn));
    auto future = task->get_future();
    // The posted work holds the only reference: dropping it unrun breaks the promise.
    run_on_main([task = std::move(task)] { (*task)(); });
    return future.get();
}

}  // namespace korvi::fw
