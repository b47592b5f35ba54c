#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace korvi::shell {

// What a command answers when the panel address rule refuses an address.
struct PanelAddressMessages {
    std::string_view no_panel_address;  // the built-in start address does not parse
    std::string_view bad_address;       // `url` does not parse
    std::string_view foreign_host;      // not https, no host, or another host
};

inline constexpr PanelAddressMessages kOpenWindowMessages{
    "korvi_open_window: no panel address", "korvi_open_window: bad address",
    "korvi_open_window: foreign host refused"};
inline constexpr PanelAddressMessages kOpenAppWindowMessages{
    "korvi_open_app_window: no panel address", "bad address", "foreign host refused"};

// `url` in its serialised form when it is an https address on the host of START_URL.
std::expected<std::string, std::string> panel_address(std::string_view url,
                                                      const PanelAddressMessages& messages);

// The same rule against another built-in start address (the build's own always parses).
std::expected<std::string, std::string> panel_address_against(std::string_view start_url,
                                                              std::string_view url,
                                                              const PanelAddressMessages& messages);

}  // namespace korvi::shell
