#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/url.hpp"

namespace korvi::core::url_detail {

// The host parser: answers the serialised host ("example.com", "192.168.0.1", "[::1]", or an
// opaque host's percent-encoded text when `is_opaque`). `input` must be valid UTF-8.
std::expected<std::string, UrlError> parse_host(std::string_view input, bool is_opaque);

// Building blocks, exposed for their own tests.
std::expected<std::uint32_t, UrlError> parse_ipv4(std::string_view input);
std::expected<std::array<std::uint16_t, 8>, UrlError> parse_ipv6(std::string_view input);
std::string serialize_ipv4(std::uint32_t address);
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address);  // without brackets
bool ends_in_a_number(std::string_view input);

}  // namespace korvi::core::url_detail
