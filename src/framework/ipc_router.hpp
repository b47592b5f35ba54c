#pragma once

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace korvi::fw {

class AppImpl;

// Handles one request of the IPC scheme (main thread): finds the calling window, checks the
// call against the permission tables by the calling frame's origin, reads the arguments,
// and runs a core command or hands the call to the application's command handler.
void route_ipc_request(AppImpl& app, WebKitURISchemeRequest* request);

}  // namespace korvi::fw
