#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "framework/json.hpp"
#include "framework/window.hpp"

namespace korvi::shell {

inline constexpr std::string_view kGateRefusal = "gate: not the application's own page";
inline constexpr std::string_view kReadyRefusal = "ready: not the application's own page";

// The own-page rule on its inputs: the window label and the address its web view shows
// (or the error of reading it).
bool is_own_page_address(std::string_view window_label,
                         const std::expected<std::string, std::string>& current_address);

// Whether the calling window is the main window showing an https page on the host of the
// built-in start address. Never fails: anything unreadable answers false.
bool is_own_page(fw::Window& window);

// korvi_gate_open and korvi_gate_show: show the own page's window.
fw::CommandResult gate_show_window(fw::Window& window);
// korvi_app_ready: only the own-page test.
fw::CommandResult app_ready(fw::Window& window);

}  // namespace korvi::shell
