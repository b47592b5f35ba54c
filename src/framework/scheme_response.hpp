#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace korvi::fw {

struct HeaderField {
    std::string_view name;
    std::string_view value;
};

// Completes a custom-scheme request with `status`, `body` and `headers` (main thread). All
// headers, Content-Type included, go into the response's own header set: the separate
// content-type setter is lost once a header set is given.
void finish_scheme_request(WebKitURISchemeRequest* request, unsigned status, std::string body,
                           std::initializer_list<HeaderField> headers);

}  // namespace korvi::fw
