#include "main/own_page.hpp"

#include "core/url.hpp"
#include "main/start_address.hpp"

namespace korvi::shell {

bool is_own_page_address(std::string_view window_label,
                         const std::expected<std::string, std::string>& current_address) {
    auto start = core::parse_url(START_URL);
    if (!start || !current_address) return false;
    auto page = core::parse_url(*current_address);
    if (!page || page->scheme != "https") return false;
    if (page->host != start->host) return false;
    return window_label == "main";
}

bool is_own_page(fw::Window& window) {
    return is_own_page_address(window.label(), window.current_url());
}

fw::CommandResult gate_show_window(fw::Window& window) {
    if (!is_own_page(window)) return std::unexpected(std::string(kGateRefusal));
    if (auto shown = window.show(); !shown) return std::unexpected(shown.error());
    return nullptr;
}

fw::CommandResult app_ready(fw::Window& window) {
    if (!is_own_page(window)) return std::unexpected(std::string(kReadyRefusal));
    return nullptr;
}

}  // namespace korvi::shell
