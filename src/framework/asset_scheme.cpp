/*
 * Builds addresses under the asset origin and answers WebKit's requests for them from the asset
 * table. serve_asset checks the address, decodes its path into a key, looks that up and sends the
 * bytes with the type asset_mime_type picks. Each path through it answers the request exactly
 * once.
 */
#include "framework/asset_scheme.hpp"

#include <webkit2/webkit2.h>

#include <array>
#include <utility>

#include "core/text.hpp"
#include "framework/scheme_names.hpp"
#include "framework/scheme_response.hpp"

namespace korvi::fw {
namespace {

void answer(WebKitURISchemeRequest* request, unsigned status, std::string body,
            std::string_view mime_type) {
    finish_scheme_request(request, status, std::move(body), {{"Content-Type", mime_type}});
}

}  // namespace

std::string asset_url(std::string_view relative_path) {
    // Drops one leading slash, as the next lines add their own: "index.html" and "/index.html"
    // give the same address.
    if (relative_path.starts_with('/')) relative_path.remove_prefix(1);
    std::string url(kAssetOrigin);
    url += '/';
    url += relative_path;
    return url;
}

std::string_view asset_mime_type(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain; charset=utf-8"},
        {".webp", "image/webp"},
    }};
    // The match is case-sensitive, so a key ending in ".PNG" gets the fallback type.
    for (const auto& [extension, type] : kTypes) {
        if (key.ends_with(extension)) return type;
    }
    return "application/octet-stream";
}

void serve_asset(WebKitURISchemeRequest* request, const AssetTable* assets) {
    std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    // The trailing slash ends the host name; without it, a longer host that merely starts with the
    // origin would match too.
    std::string origin_prefix = std::string(kAssetOrigin) + "/";
    if (assets == nullptr || raw_path == nullptr || !uri.starts_with(origin_prefix)) {
        answer(request, 404, "not found", "text/plain; charset=utf-8");
        return;
    }
    // Keys are stored unescaped, so "/a%20b.txt" must be looked up as "/a b.txt".
    std::string key = core::percent_decode(raw_path);
    auto content = assets->get(key);
    if (!content) {
        answer(request, 404, "not found", "text/plain; charset=utf-8");
        return;
    }
    answer(request, 200, std::move(*content), asset_mime_type(key));
}

}  // namespace korvi::fw
