#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "core/url.hpp"

namespace korvi::core::url_detail {

// The URL Standard's "domain to ASCII" with beStrict false: UTS #46 non-transitional
// processing through libidn2, hyphen and DNS-length rules off, then the forbidden domain code
// point check. `domain` must be valid UTF-8.
std::expected<std::string, UrlError> domain_to_ascii(std::string_view domain);

}  // namespace korvi::core::url_detail
