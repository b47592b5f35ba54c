#include "framework/ipc_reply.hpp"

#include "framework/scheme_response.hpp"

namespace korvi::fw {

std::string encode_reply(const CommandResult& result) {
    if (result) {
        std::string_view value = result->json.empty() ? std::string_view("null") : result->json;
        std::string body;
        body.reserve(value.size() + 20);
        body.append(R"({"ok":true,"value":)").append(value).append("}");
        return body;
    }
    // A failure text that is not valid UTF-8 still makes a valid JSON string.
    std::string error = Json(result.error()).dump(-1, ' ', false, Json::error_handler_t::replace);
    return R"({"ok":false,"error":)" + error + "}";
}

void finish_ipc_request(WebKitURISchemeRequest* request, std::string_view origin,
                        std::string body) {
    finish_scheme_request(request, 200, std::move(body),
                          {{"Access-Control-Allow-Origin", origin.empty() ? "null" : origin},
                           {"Content-Type", "application/json; charset=utf-8"},
                           {"Cache-Control", "no-store"}});
}

}  // namespace korvi::fw
