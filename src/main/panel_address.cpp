/*
 * Checks an address against a start address and answers its serialised form or one of the caller's
 * messages. The start address is parsed first, so its failure is reported even when `url` is bad
 * as well.
 */
#include "main/panel_address.hpp"

#include "core/url.hpp"
#include "main/start_address.hpp"

namespace korvi::shell {

std::expected<std::string, std::string> panel_address(std::string_view url,
                                                      const PanelAddressMessages& messages) {
    return panel_address_against(START_URL, url, messages);
}

std::expected<std::string, std::string> panel_address_against(
    std::string_view start_url, std::string_view url, const PanelAddressMessages& messages) {
    auto start = core::parse_url(start_url);
    if (!start) return std::unexpected(std::string(messages.no_panel_address));
    auto parsed = core::parse_url(url);
    if (!parsed) return std::unexpected(std::string(messages.bad_address));
    if (!is_https_on_host_of(*parsed, *start))
        return std::unexpected(std::string(messages.foreign_host));
    // Answers the parser's serialised form, so callers go on with the address as it was checked
    // and not with the raw text.
    return parsed->href();
}

}  // namespace korvi::shell
