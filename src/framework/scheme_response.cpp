#include "framework/scheme_response.hpp"

#include <webkit2/webkit2.h>

#include "framework/glib_handles.hpp"

namespace korvi::fw {

void finish_scheme_request(WebKitURISchemeRequest* request, unsigned status, std::string body,
                           std::initializer_list<HeaderField> headers) {
    auto* heap = new std::string(std::move(body));
    const auto size = static_cast<gint64>(heap->size());
    // The stream reads the text in place and frees it with its last reference.
    GBytesPtr bytes(g_bytes_new_with_free_func(
        heap->data(), heap->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
        heap));
    auto stream =
        GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    SoupMessageHeaders* fields = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& field : headers) {
        soup_message_headers_replace(fields, std::string(field.name).c_str(),
                                     std::string(field.value).c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), fields);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace korvi::fw
