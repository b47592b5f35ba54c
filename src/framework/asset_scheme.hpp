#pragma once
#include <string>
#include <string_view>

#include "framework/app_context.hpp"

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace korvi::fw {

// The address that loads the asset at `relative_path` ("index.html" or "/index.html").
std::string asset_url(std::string_view relative_path);

// The MIME type the asset scheme answers for a key, by its file extension.
std::string_view asset_mime_type(std::string_view key);

// Answers one request of the asset scheme from `assets` (main thread); unknown keys and other
// hosts get a 404 answer.
void serve_asset(WebKitURISchemeRequest* request, const AssetTable* assets);

}  // namespace korvi::fw
