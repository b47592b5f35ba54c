// Serialisation of parsed URLs and the URL API's component views.
#include "core/url.hpp"

#include "core/url_scheme.hpp"

namespace korvi::core {

bool Url::is_special() const {
    return url_detail::is_special_scheme(scheme);
}

std::string Url::pathname() const {
    if (opaque_path) return *opaque_path;
    std::string out;
    for (const auto& segment : path) {
        out.push_back('/');
        out += segment;
    }
    return out;
}

std::string Url::href() const {
    std::string out = scheme;
    out.push_back(':');
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) {
                out.push_back(':');
                out += password;
            }
            out.push_back('@');
        }
        out += *host;
        if (port) {
            out.push_back(':');
            out += std::to_string(*port);
        }
    } else if (!opaque_path && path.size() > 1 && path[0].empty()) {
        // Without it "web+demo:/.//not-a-host/" would read back with a host.
        out += "/.";
    }
    out += pathname();
    if (query) {
        out.push_back('?');
        out += *query;
    }
    if (fragment) {
        out.push_back('#');
        out += *fragment;
    }
    return out;
}

std::string Url::host_with_port() const {
    if (!host) return "";
    if (!port) return *host;
    std::string out = *host;
    out.push_back(':');
    out += std::to_string(*port);
    return out;
}

std::string Url::origin() const {
    if (scheme == "blob") {
        // A blob URL's origin is that of the URL it wraps, when that one is http(s).
        auto inner = parse_url(pathname());
        if (inner && (inner->scheme == "http" || inner->scheme == "https")) {
            return inner->origin();
        }
        return "null";
    }
    if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
        scheme == "ftp") {
        std::string out = scheme;
        out += "://";
        out += host_with_port();
        return out;
    }
    return "null";
}

std::string Url::search() const {
    if (!query || query->empty()) return "";
    return std::string("?").append(*query);
}

std::string Url::hash() const {
    if (!fragment || fragment->empty()) return "";
    return std::string("#").append(*fragment);
}

}  // namespace korvi::core
