#pragma once
#include <span>
#include <string_view>

#include "framework/call.hpp"

namespace korvi::fw {

// Takes a core command's arguments from the call and runs its body.
using CoreRunner = CommandResult (*)(Call&);

enum class CoreRuns {
    main_thread,    // at once, on the main thread that received the call (GTK work)
    blocking_pool,  // reads files: on the blocking pool, touching no GTK object
};

// One core command of an area: "inner_size" of "plugin:window|inner_size".
struct CoreCommand {
    std::string_view name;
    CoreRunner run;
    CoreRuns runs = CoreRuns::main_thread;
};

// Each area's commands, one file each.
std::span<const CoreCommand> core_app_commands();
std::span<const CoreCommand> core_event_commands();
std::span<const CoreCommand> core_window_commands();
std::span<const CoreCommand> core_webview_commands();
std::span<const CoreCommand> core_path_commands();

}  // namespace korvi::fw
