#include "permissions/url_pattern.hpp"

#include "core/text.hpp"

namespace korvi::config {
namespace {

bool scheme_char(char c, bool first) {
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// An ASCII domain name in lower case, or an error text.
std::expected<std::string, std::string> canonical_domain(std::string_view host) {
    if (host.empty()) return std::unexpected(std::string("empty host"));
    std::string out;
    out.reserve(host.size());
    bool label_start = true;
    for (char c : host) {
        if (c == '.') {
            if (label_start) return std::unexpected(std::string("empty label in host"));
            label_start = true;
        } else if (host_char(c)) {
            label_start = false;
        } else {
            return std::unexpected("unsupported character '" + std::string(1, c) + "' in host");
        }
        out.push_back(core::ascii_lower(c));
    }
    if (label_start) return std::unexpected(std::string("empty label in host"));
    return out;
}

}  // namespace

std::expected<UrlPattern, std::string> UrlPattern::compile(std::string_view text) {
    auto fail = [&](std::string_view why) {
        return std::unexpected("URL pattern \"" + std::string(text) + "\": " + std::string(why));
    };
    UrlPattern pattern;
    pattern.source_ = std::string(text);

    const auto separator = text.find("://");
    if (separator == std::string_view::npos || separator == 0) return fail("no scheme");
    for (std::size_t i = 0; i < separator; ++i) {
        if (!scheme_char(text[i], i == 0)) return fail("invalid scheme");
        pattern.scheme_.push_back(core::ascii_lower(text[i]));
    }

    std::string_view host = text.substr(separator + 3);
    if (host.find_first_of(":/?#@\\") != std::string_view::npos) {
        return fail("only a scheme and a host are supported");
    }
    if (host.starts_with("*.")) {
        pattern.any_subdomain_ = true;
        host.remove_prefix(2);
    }
    auto domain = canonical_domain(host);
    if (!domain) return fail(domain.error());
    pattern.host_ = pattern.any_subdomain_ ? "." + *domain : *domain;
    return pattern;
}

bool UrlPattern::matches(const core::Url& url) const {
    if (url.scheme != scheme_ || url.port.has_value() || !url.host.has_value()) return false;
    const std::string& host = *url.host;
    return any_subdomain_ ? host.ends_with(host_) : host == host_;
}

}  // namespace korvi::config
