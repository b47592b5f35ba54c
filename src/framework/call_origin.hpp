#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/permissions.hpp"

namespace korvi::fw {

// The permission check's view of the Origin header the engine sent for the calling frame:
// absent or "null" is Opaque (it matches nothing), our asset scheme is Local, anything else
// that parses as an absolute URL is Remote, and the rest is Opaque.
CallOrigin classify_origin(const char* origin_header);

// classify_origin with its answers remembered, for the IPC path where every call of a page
// brings the same few origins. The answer depends on nothing but the header's text, and the
// whole text is the key, so frames share an entry only when their origins are the same.
// Holds a bounded number of origins; when full it forgets them all and starts again.
// One thread only (the main thread).
class OriginClassifier {
  public:
    static constexpr std::size_t kCapacity = 64;

    std::shared_ptr<const CallOrigin> classify(const char* origin_header);

  private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::shared_ptr<const CallOrigin>, TextHash, std::equal_to<>>
        known_;
    std::shared_ptr<const CallOrigin> absent_;
};

}  // namespace korvi::fw
