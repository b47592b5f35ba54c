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

namespace korvi::fw {

std::shared_ptr<const CallOrigin> OriginClassifier::classify(const char* origin_header) {
    if (origin_header == nullptr) {
        if (!absent_) absent_ = std::make_shared<const CallOrigin>(classify_origin(nullptr));
        return absent_;
    }
    const std::string_view text(origin_header);
    if (auto known = known_.find(text); known != known_.end()) return known->second;
    if (known_.size() >= kCapacity) known_.clear();
    auto origin = std::make_shared<const CallOrigin>(classify_origin(origin_header));
    known_.emplace(std::string(text), origin);
    return origin;
}

}  // namespace korvi::fw
