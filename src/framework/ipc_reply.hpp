#pragma once
#include <string>
#include <string_view>

#include "framework/json.hpp"

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace korvi::fw {

// The body of every IPC answer: {"ok":true,"value":VALUE} or {"ok":false,"error":"TEXT"}.
std::string encode_reply(const CommandResult& result);

// Completes an IPC request with `body` (main thread). Every answer carries
// Access-Control-Allow-Origin set to the request's origin, so the calling page may read it.
void finish_ipc_request(WebKitURISchemeRequest* request, std::string_view origin, std::string body);

}  // namespace korvi::fw
