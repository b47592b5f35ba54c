#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/json.hpp"

namespace korvi::fw {

struct WindowEvent {
    enum class Kind { FocusGained, FocusLost, CloseRequested, Destroyed } kind;
};

// A native window with one web view. Every operation may be called from any thread:
// off the main thread it is run on the main loop and the caller waits for its result.
// Operations on a window that is already gone answer an error text.
class Window {
  public:
    virtual ~Window() = default;
    virtual const std::string& label() const = 0;

    virtual Status set_fullscreen(bool on) = 0;
    virtual Status maximize() = 0;
    virtual Status unmaximize() = 0;
    virtual Status set_size(double logical_width, double logical_height) = 0;  // inner size
    virtual Status center() = 0;
    virtual Status show() = 0;
    virtual Status set_focus() = 0;
    virtual Status set_decorations(bool on) = 0;
    virtual Status close() = 0;

    virtual Status navigate(const std::string& url) = 0;
    virtual std::expected<std::string, std::string> current_url() = 0;
    virtual Status clear_browsing_data() = 0;

    // `listener` runs on the main thread for every event of this window.
    virtual void on_event(std::function<void(const WindowEvent&)> listener) = 0;
};

}  // namespace korvi::fw
