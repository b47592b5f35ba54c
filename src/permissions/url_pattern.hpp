#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "core/url.hpp"

namespace korvi::config {

// A remote-page pattern "scheme://host" or "scheme://*.domain". It admits a page when the
// scheme matches, the port is the scheme's default and the host is the given one (or,
// for "*.domain", any host ending in "." and the domain, at any depth, but not the
// domain itself); every path, query and fragment matches.
class UrlPattern {
  public:
    // Compiles a pattern text. Only a scheme and an ASCII host (names of letters, digits,
    // '-' and non-empty dot-separated labels) are accepted: a port, path, query,
    // fragment or user part in the text is refused rather than silently ignored.
    static std::expected<UrlPattern, std::string> compile(std::string_view text);

    bool matches(const core::Url& url) const;

    const std::string& source() const { return source_; }

  private:
    UrlPattern() = default;

    std::string source_;
    std::string scheme_;
    std::string host_;  // lower case; for a sub-domain pattern "." + domain
    bool any_subdomain_ = false;
};

}  // namespace korvi::config
