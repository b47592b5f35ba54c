#include "main/load_target.hpp"

#include "core/url.hpp"

namespace korvi::shell {

std::expected<LoadTarget, std::string> choose_load_target(std::string_view load_address) {
    if (!load_address.starts_with("http")) return fw::AppAsset{"index.html"};
    auto parsed = core::parse_url(load_address);
    if (!parsed) return std::unexpected(std::string("invalid start address"));
    return fw::ExternalUrl{parsed->href()};
}

}  // namespace korvi::shell
