#include "main/web_permissions.hpp"

#include <webkit2/webkit2.h>

#include "core/url.hpp"

namespace korvi::shell {
namespace {

PermissionKind kind_of(WebKitPermissionRequest* request) {
    GType type = G_TYPE_FROM_INSTANCE(request);
    if (g_type_is_a(type, webkit_geolocation_permission_request_get_type()))
        return PermissionKind::geolocation;
    if (g_type_is_a(type, webkit_user_media_permission_request_get_type()))
        return PermissionKind::user_media;
    return PermissionKind::other;
}

// The "permission-request" handler. TRUE: the request is decided here and no default
// handling (no prompt) follows.
gboolean on_permission_request(WebKitWebView* web_view, WebKitPermissionRequest* request,
                               gpointer start_host) {
    const auto* host = static_cast<const std::optional<std::string>*>(start_host);
    if (permission_granted(webkit_web_view_get_uri(web_view), *host, kind_of(request))) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
    return TRUE;
}

void free_start_host(gpointer start_host, GClosure*) {
    delete static_cast<std::optional<std::string>*>(start_host);
}

}  // namespace

bool permission_granted(const char* page_address, const std::optional<std::string>& start_host,
                        PermissionKind kind) {
    if (page_address == nullptr) return false;
    auto page = core::parse_url(page_address);
    if (!page || !page->host || !start_host) return false;
    if (*page->host != *start_host) return false;
    return kind == PermissionKind::geolocation || kind == PermissionKind::user_media;
}

void enable_webrtc_media(WebKitWebView* web_view) {
    WebKitSettings* settings = webkit_web_view_get_settings(web_view);
    if (settings == nullptr) return;
    webkit_settings_set_enable_webrtc(settings, TRUE);
    webkit_settings_set_enable_media_stream(settings, TRUE);
}

void connect_permission_policy(WebKitWebView* web_view, std::optional<std::string> start_host) {
    // The connection owns its copy of the host; it goes with the web view.
    g_signal_connect_data(web_view, "permission-request", G_CALLBACK(on_permission_request),
                          new std::optional<std::string>(std::move(start_host)), free_start_host,
                          static_cast<GConnectFlags>(0));
}

}  // namespace korvi::shell
