#include "framework/call_origin.hpp"

#include "core/url.hpp"
#include "framework/scheme_names.hpp"

namespace korvi::fw {

CallOrigin classify_origin(const char* origin_header) {
    if (origin_header == nullptr) return {CallOrigin::Kind::Opaque, std::nullopt};
    std::string_view origin(origin_header);
    if (origin == "null" || origin.empty()) return {CallOrigin::Kind::Opaque, std::nullopt};
    // The engine serialises an origin as "scheme://host[:port]"; ours is served only here.
    if (origin.size() > kAssetScheme.size() && origin.starts_with(kAssetScheme) &&
        origin[kAssetScheme.size()] == ':') {
        return {CallOrigin::Kind::Local, std::nullopt};
    }
    auto url = core::parse_url(origin);
    if (!url) return {CallOrigin::Kind::Opaque, std::nullopt};
    return {CallOrigin::Kind::Remote, std::move(*url)};
}

}  // namespace korvi::fw
