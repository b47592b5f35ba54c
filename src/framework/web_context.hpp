#pragma once
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/glib_handles.hpp"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebsiteDataManager WebKitWebsiteDataManager;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace korvi::fw {

// Where the web views keep their website data: the user's XDG data folder joined with the
// application identifier.
std::string web_data_dir(std::string_view identifier);

// The one web context every window of the application shares: website data and cookies
// under web_data_dir(identifier), the asset and IPC schemes registered on it. Main thread.
class WebContext {
  public:
    using SchemeHandler = std::function<void(WebKitURISchemeRequest*)>;

    static std::expected<std::unique_ptr<WebContext>, std::string> create(
        std::string_view identifier, SchemeHandler on_asset, SchemeHandler on_ipc);
    ~WebContext();
    WebContext(const WebContext&) = delete;
    WebContext& operator=(const WebContext&) = delete;

    WebKitWebContext* context() const { return context_.get(); }
    WebKitWebsiteDataManager* data_manager() const { return data_manager_.get(); }
    const std::string& data_dir() const { return data_dir_; }

    // From here on requests are refused instead of reaching the handlers (the application is
    // going away while the engine may still hold the context).
    void detach();

    struct Schemes;  // the handlers as the scheme registrations see them

  private:
    WebContext() = default;

    GObjectPtr<WebKitWebsiteDataManager> data_manager_;
    GObjectPtr<WebKitWebContext> context_;
    std::string data_dir_;
    Schemes* schemes_ = nullptr;  // owned by the context's scheme registrations
};

}  // namespace korvi::fw
