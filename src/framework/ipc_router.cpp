#include "framework/ipc_router.hpp"

#include <webkit2/webkit2.h>

#include <cstring>
#include <memory>

#include "core/text.hpp"
#include "framework/call_origin.hpp"
#include "framework/core_commands.hpp"
#include "framework/glib_handles.hpp"
#include "framework/gtk_app.hpp"
#include "framework/ipc_body.hpp"
#include "framework/ipc_call.hpp"
#include "framework/ipc_reply.hpp"

namespace korvi::fw {
namespace {

constexpr std::string_view kCorePrefix = "plugin:";

bool is_raw_body(SoupMessageHeaders* headers) {
    const char* type = headers ? soup_message_headers_get_one(headers, "Content-Type") : nullptr;
    if (type == nullptr) return false;
    std::string_view value(type);
    return value.substr(0, value.find(';')) == "application/octet-stream";
}

std::string not_found(std::string_view command) {
    return "Command " + std::string(command) + " not found";
}

}  // namespace

void route_ipc_request(AppImpl& app, WebKitURISchemeRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin_header = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    const std::string origin_text = origin_header ? origin_header : "null";
    auto refuse = [&](std::string text) {
        finish_ipc_request(request, origin_text, encode_reply(std::unexpected(std::move(text))));
    };

    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method == nullptr || std::strcmp(method, "POST") != 0) {
        refuse("IPC calls must use POST");
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::string_view encoded = path ? path : "";
    if (encoded.starts_with('/')) encoded.remove_prefix(1);
    const std::string command = core::percent_decode(encoded);

    auto window = app.window_for_view(webkit_uri_scheme_request_get_web_view(request));
    if (!window) {
        refuse("the call comes from no window of this application");
        return;
    }
    const std::string& label = window->label();

    // The engine sets Origin for the calling frame itself (a page cannot forge it); that is
    // what the tables judge, never the top page's address.
    // Every call is judged afresh; only the parse of an origin text seen before is saved.
    static OriginClassifier classifier;  // the main thread's
    const auto origin = classifier.classify(origin_header);
    if (auto admitted =
            app.context().permissions->check_command_access(command, label, label, *origin);
        !admitted) {
        refuse(std::move(admitted.error()));
        return;
    }

    // The engine hands the body stream over with full ownership; it holds the whole body,
    // so it is released as soon as the body is read.
    auto body = read_ipc_body(
        GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request)).get());
    if (!body) {
        refuse(std::move(body.error()));
        return;
    }
    // The body's shape is judged by the keys a command reads: one that reads none runs
    // whatever the page sent.
    CallArguments arguments = is_raw_body(headers) ? CallArguments::from_bytes(std::move(*body))
                                                   : CallArguments::from_json(std::move(*body));

    auto call =
        std::make_shared<IpcCall>(app, command, label, origin_text, std::move(arguments),
                                  GObjectPtr<WebKitURISchemeRequest>::ref(request).release());
    if (command.starts_with(kCorePrefix)) {
        run_core_command(app, call);
        return;
    }
    const auto& handler = app.command_handler();
    bool taken = false;
    try {
        taken = handler && handler(call);
    } catch (...) {
        // Nothing may unwind into the engine; the call still gets an answer.
        call->reply(std::unexpected("command " + command + " failed"));
        return;
    }
    if (!taken) call->reply(std::unexpected(not_found(command)));
}

}  // namespace korvi::fw
