/*
 * Sorts an address into an external page, the bundled index page or an error by parsing it and
 * looking at its scheme.
 */
#include "main/load_target.hpp"

#include "core/url.hpp"

namespace korvi::shell {

namespace {

bool has_web_scheme(const core::Url& url) {
    return url.scheme == "http" || url.scheme == "https";
}

}  // namespace

bool is_web_address(std::string_view address) {
    auto parsed = core::parse_url(address);
    return parsed && has_web_scheme(*parsed);
}

std::expected<LoadTarget, std::string> choose_load_target(std::string_view load_address) {
    auto parsed = core::parse_url(load_address);
    if (parsed && has_web_scheme(*parsed)) return fw::ExternalUrl{parsed->href()};
    // Only text that failed to parse can become an error; an address that parses with another
    // scheme, such as ftp, falls through to index.html.
    if (!parsed && load_address.starts_with("http")) {
        return std::unexpected(std::string("invalid start address"));
    }
    return fw::AppAsset{"index.html"};
}

}  // namespace korvi::shell
