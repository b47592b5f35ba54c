#include "shared_signin/url.hpp"

#include "core/text.hpp"

namespace korvi::shared_signin {

std::string percent_encode_component(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.' || c == '_' || c == '~';
        if (keep) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[c >> 4]);
            encoded.push_back(kHex[c & 0x0F]);
        }
    }
    return encoded;
}

std::string same_site_path(std::string_view address) {
    std::string_view rest = core::trim_white_space(address);
    if (auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos)
        rest.remove_prefix(scheme_end + 3);
    std::string path;
    auto start = rest.find_first_of("/?#");
    if (start == std::string_view::npos) {
        path = "/";
    } else if (rest[start] == '/') {
        path = rest.substr(start);
    } else {
        path = "/";
        path += rest.substr(start);
    }
    std::size_t extra = 0;
    while (path.size() - extra >= 2 && path[extra] == '/' && path[extra + 1] == '/') ++extra;
    return path.substr(extra);
}

std::string session_handoff_url(std::string_view ticket, std::string_view next_path,
                                std::string_view origin) {
    std::string url(origin);
    url += "/api/sso/session?ticket=";
    url += percent_encode_component(ticket);
    url += "&next=";
    url += percent_encode_component(next_path);
    return url;
}

}  // namespace korvi::shared_signin
