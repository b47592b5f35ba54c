#include "framework/web_context.hpp"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <string>

#include "framework/glib_handles.hpp"
#include "framework/scheme_names.hpp"

namespace korvi::fw {

// Shared by both scheme registrations; freed when the engine drops the last of them.
struct WebContext::Schemes {
    SchemeHandler on_asset;
    SchemeHandler on_ipc;
    bool attached = true;
    int registrations = 2;
};

namespace {

void refuse(WebKitURISchemeRequest* request) {
    auto error = GErrorPtr::adopt(
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "the application is gone"));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void release_registration(gpointer data) {
    auto* schemes = static_cast<WebContext::Schemes*>(data);
    if (--schemes->registrations == 0) delete schemes;
}

bool valid_identifier(std::string_view identifier) {
    return !identifier.empty() && identifier != "." && identifier != ".." &&
           identifier.find('/') == std::string_view::npos &&
           identifier.find('\0') == std::string_view::npos;
}

}  // namespace

std::string web_data_dir(std::string_view identifier) {
    GCharPtr path(
        g_build_filename(g_get_user_data_dir(), std::string(identifier).c_str(), nullptr));
    return std::string(path.get());
}

std::expected<std::unique_ptr<WebContext>, std::string> WebContext::create(
    std::string_view identifier, SchemeHandler on_asset, SchemeHandler on_ipc) {
    if (!valid_identifier(identifier)) {
        return std::unexpected("the application identifier cannot name a folder: " +
                               std::string(identifier));
    }
    std::unique_ptr<WebContext> web(new WebContext());
    web->data_dir_ = web_data_dir(identifier);
    // The folder holds the session cookies: only the user may read it.
    if (g_mkdir_with_parents(web->data_dir_.c_str(), 0700) != 0) {
        return std::unexpected("cannot create the web data folder " + web->data_dir_);
    }
    web->data_manager_ = GObjectPtr<WebKitWebsiteDataManager>::adopt(
        webkit_website_data_manager_new("base-data-directory", web->data_dir_.c_str(),
                                        "base-cache-directory", web->data_dir_.c_str(), nullptr));
    web->context_ = GObjectPtr<WebKitWebContext>::adopt(
        webkit_web_context_new_with_website_data_manager(web->data_manager_.get()));
    if (!web->data_manager_ || !web->context_)
        return std::unexpected("cannot create the web context");

    std::string cookies = web->data_dir_ + "/cookies";
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(web->data_manager_.get()), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT);

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web->context_.get());
    const std::string asset_scheme(kAssetScheme);
    const std::string ipc_scheme(kIpcScheme);
    // Secure, or https pages would block calls as mixed content; CORS-enabled, so pages of any
    // origin can read the answers (every call is checked by its origin instead).
    webkit_security_manager_register_uri_scheme_as_secure(security, ipc_scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, ipc_scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_secure(security, asset_scheme.c_str());

    auto* schemes = new Schemes{std::move(on_asset), std::move(on_ipc)};
    web->schemes_ = schemes;
    webkit_web_context_register_uri_scheme(
        web->context_.get(), asset_scheme.c_str(),
        [](WebKitURISchemeRequest* request, gpointer data) {
            auto* s = static_cast<Schemes*>(data);
            if (s->attached)
                s->on_asset(request);
            else
                refuse(request);
        },
        schemes, release_registration);
    webkit_web_context_register_uri_scheme(
        web->context_.get(), ipc_scheme.c_str(),
        [](WebKitURISchemeRequest* request, gpointer data) {
            auto* s = static_cast<Schemes*>(data);
            if (s->attached)
                s->on_ipc(request);
            else
                refuse(request);
        },
        schemes, release_registration);
    return web;
}

void WebContext::detach() {
    if (schemes_) {
        schemes_->attached = false;
        schemes_->on_asset = nullptr;
        schemes_->on_ipc = nullptr;
    }
}

WebContext::~WebContext() {
    detach();
    context_.reset();
    data_manager_.reset();
}

}  // namespace korvi::fw
