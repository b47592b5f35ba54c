#include "framework/core_commands.hpp"

#include <exception>
#include <string>
#include <string_view>

#include "core/runtime.hpp"
#include "framework/core_command_table.hpp"
#include "framework/ipc_call.hpp"

namespace korvi::fw {
namespace {

std::span<const CoreCommand> area_commands(std::string_view area) {
    if (area == "app") return core_app_commands();
    if (area == "event") return core_event_commands();
    if (area == "window") return core_window_commands();
    if (area == "webview") return core_webview_commands();
    if (area == "path") return core_path_commands();
    return {};
}

// The row of "plugin:<area>|<name>", or null.
const CoreCommand* find_core_command(std::string_view key) {
    constexpr std::string_view prefix = "plugin:";
    if (!key.starts_with(prefix)) return nullptr;
    key.remove_prefix(prefix.size());
    const auto bar = key.find('|');
    if (bar == std::string_view::npos) return nullptr;
    const std::string_view name = key.substr(bar + 1);
    for (const CoreCommand& row : area_commands(key.substr(0, bar))) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

// Bodies answer failures as values; an exception that escapes one anyway (out of memory)
// becomes the call's failure instead of unwinding into the engine.
CommandResult run_contained(CoreRunner run, Call& call) {
    try {
        return run(call);
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    } catch (...) {
        return std::unexpected(std::string("unknown error"));
    }
}

}  // namespace

void run_core_command(std::shared_ptr<IpcCall> call) {
    const CoreCommand* row = find_core_command(call->command());
    if (row == nullptr) {
        call->reply(std::unexpected("Command " + call->command() + " not found"));
        return;
    }
    if (row->runs == CoreRuns::main_thread) {
        call->reply(run_contained(row->run, *call));
        return;
    }
    core::spawn([call = std::move(call), run = row->run] {
        auto result = core::run_blocking([&] { return run_contained(run, *call); });
        call->reply(result ? std::move(*result)
                           : CommandResult(std::unexpected(std::move(result.error().message))));
    });
}

}  // namespace korvi::fw
