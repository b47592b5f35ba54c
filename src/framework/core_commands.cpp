/*
 * Routes a core command to the table of its area and runs the matching row. The command text is
 * split into area and name, the area picks a table, and the table is searched by name. A row that
 * answers at once has its result sent from here, while a row that answers later is handed the call
 * itself. An unknown area and an unknown name end in the same "not found" reply.
 */
#include "framework/core_commands.hpp"

#include <algorithm>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "framework/core_area_tables.hpp"
#include "framework/core_command_table.hpp"
#include "framework/gtk_app.hpp"
#include "framework/image_commands.hpp"
#include "framework/ipc_call.hpp"
#include "framework/menu_commands.hpp"

namespace korvi::fw {
namespace {

// An unknown area gives an empty table, so the search in run_from_table fails without a separate
// error path.
std::span<const CoreCommand> area_table(std::string_view area) {
    if (area == "app") return core_app_commands();
    if (area == "event") return core_event_commands();
    if (area == "window") return core_window_commands();
    if (area == "webview") return core_webview_commands();
    if (area == "path") return core_path_commands();
    if (area == "image") return image_commands();
    if (area == "resources") return resources_commands();
    if (area == "menu") return menu_commands();
    return {};
}

// Bodies answer failures as values; an exception that escapes one anyway (out of memory)
// becomes the call's failure instead of unwinding into the engine.
CommandResult run_contained(AnswerNow run, AppImpl& app, const IpcCall& call) {
    try {
        return run(app, call);
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    } catch (...) {
        return std::unexpected(std::string("unknown error"));
    }
}

}  // namespace

bool run_from_table(std::span<const CoreCommand> table, AppImpl& app,
                    const std::shared_ptr<IpcCall>& call, std::string_view name) {
    for (const auto& entry : table) {
        if (entry.name != name) continue;
        if (const auto* now = std::get_if<AnswerNow>(&entry.run)) {
            call->reply(run_contained(*now, app, *call));
        } else {
            // This row now owes the reply. Replying here as well would answer the call twice.
            std::get<AnswerLater>(entry.run)(app, call);
        }
        return true;
    }
    return false;
}

void run_core_command(AppImpl& app, const std::shared_ptr<IpcCall>& call) {
    // "plugin:<area>|<name>"
    std::string_view command = call->command();
    // For "plugin:event|emit_to" this drops 7 characters and leaves "event|emit_to"; the bar at
    // index 5 then splits it into "event" and "emit_to". The min keeps remove_prefix within a
    // shorter text.
    command.remove_prefix(std::min(command.size(), std::string_view("plugin:").size()));
    const auto bar = command.find('|');
    if (bar != std::string_view::npos &&
        run_from_table(area_table(command.substr(0, bar)), app, call, command.substr(bar + 1))) {
        return;
    }
    call->reply(std::unexpected("Command " + call->command() + " not found"));
}

}  // namespace korvi::fw
