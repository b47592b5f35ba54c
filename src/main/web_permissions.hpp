#pragma once
#include <optional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPermissionRequest WebKitPermissionRequest;

namespace korvi::shell {

enum class PermissionKind { geolocation, user_media, other };

// The policy itself: location and camera/microphone requests are granted only while the
// web view shows a page on the start host; everything else is refused. `page_address` is
// the web view's current address (null when it has none).
bool permission_granted(const char* page_address, const std::optional<std::string>& start_host,
                        PermissionKind kind);

// Switches WebRTC and media streams on in the web view's settings.
void enable_webrtc_media(WebKitWebView* web_view);

// Decides every permission request of the web view with the policy above, without asking.
void connect_permission_policy(WebKitWebView* web_view, std::optional<std::string> start_host);

}  // namespace korvi::shell
