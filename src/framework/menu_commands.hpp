#pragma once
#include <span>

#include "framework/core_command_table.hpp"

namespace korvi::fw {

// The menu area: menus and items as resources of the window that made them, shown as real
// GTK menus (menu bars and popups) through the application's MenuRegistry.
std::span<const CoreCommand> menu_commands();

}  // namespace korvi::fw
