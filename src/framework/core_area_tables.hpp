#pragma once
#include <span>

#include "framework/core_command_table.hpp"

namespace korvi::fw {

// The commands of the app, event, window, webview and path areas, one file each.
std::span<const CoreCommand> core_app_commands();
std::span<const CoreCommand> core_event_commands();
std::span<const CoreCommand> core_window_commands();
std::span<const CoreCommand> core_webview_commands();
std::span<const CoreCommand> core_path_commands();

}  // namespace korvi::fw
