#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "framework/json.hpp"
#include "framework/window.hpp"

namespace korvi::shell {

inline constexpr std::string_view kGateRefusal = "gate: not the application's own page";
inline constexpr std::string_view kReadyRefusal = "ready: not the application's own page";

// The own-page rule on its inputs: the window label, the address its web view shows (or the
// error of reading it) and the calling frame's own origin.
bool is_own_page_address(std::string_view window_label,
                         const std::expected<std::string, std::string>& current_address,
                         std::string_view frame_origin);

// Whether the call comes from the main window showing an https page on the host of the
// built-in start address, made by a frame whose own origin is https on that host too (an
// iframe of another host inside the own page is not the own page). Never fails: anything
// unreadable answers false.
bool is_own_page(fw::Window& window, std::string_view frame_origin);

// korvi_gate_open and korvi_gate_show: show the own page's window.
fw::CommandResult gate_show_window(fw::Window& window, std::string_view frame_origin);
// korvi_app_ready: only the own-page test.
fw::CommandResult app_ready(fw::Window& window, std::string_view frame_origin);

}  // namespace korvi::shell
