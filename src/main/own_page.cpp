/*
 * Decides whether a window command comes from the application's own page, and refuses it
 * otherwise. Three things must hold together: the address the window shows, the origin of the
 * calling frame, and the window label. gate_show_window and app_ready both ask is_own_page before
 * anything else and differ only in what follows.
 */
#include "main/own_page.hpp"

#include "core/url.hpp"
#include "main/start_address.hpp"

namespace korvi::shell {

namespace {

// Whether `address` parses as https on the host of `start`.
bool https_on_host(std::string_view address, const core::Url& start) {
    auto parsed = core::parse_url(address);
    return parsed && parsed->scheme == "https" && parsed->host == start.host;
}

}  // namespace

bool is_own_page_address(std::string_view window_label,
                         const std::expected<std::string, std::string>& current_address,
                         std::string_view frame_origin) {
    auto start = core::parse_url(START_URL);
    // An address that could not be read answers false here. This test must stay ahead of the lines
    // below, which dereference both values.
    if (!start || !current_address) return false;
    if (!https_on_host(*current_address, *start)) return false;
    // The opaque origin "null" does not parse and so never passes.
    if (!https_on_host(frame_origin, *start)) return false;
    return window_label == "main";
}

bool is_own_page(fw::Window& window, std::string_view frame_origin) {
    return is_own_page_address(window.label(), window.current_url(), frame_origin);
}

fw::CommandResult gate_show_window(fw::Window& window, std::string_view frame_origin) {
    if (!is_own_page(window, frame_origin)) return std::unexpected(std::string(kGateRefusal));
    if (auto shown = window.show(); !shown) return std::unexpected(shown.error());
    return nullptr;
}

fw::CommandResult app_ready(fw::Window& window, std::string_view frame_origin) {
    if (!is_own_page(window, frame_origin)) return std::unexpected(std::string(kReadyRefusal));
    return nullptr;
}

}  // namespace korvi::shell
