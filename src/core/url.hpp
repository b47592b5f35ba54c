#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::core {

// A URL parsed by the WHATWG URL Standard's basic parser.
struct Url {
    std::string scheme;  // lower case, without the ':'
    std::string username;
    std::string password;
    std::optional<std::string> host;         // serialised host: ASCII domain, IPv4 dotted, "[v6]"
    std::optional<std::uint16_t> port;       // absent when none or the scheme's default
    std::vector<std::string> path;           // segments of a hierarchical path
    std::optional<std::string> opaque_path;  // set for "mailto:x" style URLs
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool is_special() const;
    std::string href() const;      // serialisation
    std::string origin() const;    // "scheme://host[:port]" for tuple origins, else "null"
    std::string pathname() const;  // serialised path
    std::string search() const;    // "" or "?query"
    std::string hash() const;      // "" or "#fragment"
    std::string host_with_port() const;
};

struct UrlError {
    std::string message;
};

// Parses `input` as an absolute URL, or relative to `base` when given.
std::expected<Url, UrlError> parse_url(std::string_view input, const Url* base = nullptr);

}  // namespace korvi::core
