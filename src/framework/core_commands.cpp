#include "framework/core_commands.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "framework/core_command_table.hpp"
#include "framework/event_hub.hpp"
#include "framework/gtk_app.hpp"
#include "framework/image_commands.hpp"
#include "framework/ipc_call.hpp"
#include "framework/menu_commands.hpp"
#include "framework/scheme_names.hpp"

namespace korvi::fw {
namespace {

std::expected<std::uint64_t, std::string> required_count(const IpcCall& call,
                                                         std::string_view key) {
    auto value = call.optional_count(key);
    if (!value) return std::unexpected(std::move(value.error()));
    if (*value) return **value;
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(call.command()).append("`: command ");
    text.append(call.command()).append(" missing required key ").append(key);
    return std::unexpected(std::move(text));
}

std::expected<std::string, std::string> event_name(const IpcCall& call) {
    auto event = call.text("event");
    if (!event) return event;
    if (!valid_event_name(*event)) {
        return std::unexpected("invalid event name: only letters, digits and - / : _ are allowed");
    }
    return event;
}

// The "payload" member as JSON text (null when missing).
std::expected<std::string, std::string> payload_json(const IpcCall& call) {
    if (call.arguments().is_bytes()) return std::string("null");
    auto body = Json::parse(call.arguments().body(), nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        return std::unexpected("invalid args for command `" + call.command() + "`");
    }
    auto it = body.find("payload");
    if (it == body.end()) return std::string("null");
    return it->dump(-1, ' ', false, Json::error_handler_t::replace);
}

CommandResult listen(AppImpl& app, const IpcCall& call) {
    auto event = event_name(call);
    if (!event) return std::unexpected(std::move(event.error()));
    auto handler = required_count(call, "handler");
    if (!handler) return std::unexpected(std::move(handler.error()));
    app.events().listen(call.window_label(), call.origin(), std::move(*event), *handler);
    return Answer(Json(*handler));
}

CommandResult unlisten(AppImpl& app, const IpcCall& call) {
    auto event = event_name(call);
    if (!event) return std::unexpected(std::move(event.error()));
    auto handler = required_count(call, "handler");
    if (!handler) return std::unexpected(std::move(handler.error()));
    app.events().unlisten(call.window_label(), *event, *handler);
    return Answer(nullptr);
}

CommandResult emit(AppImpl& app, const IpcCall& call, bool to_one_window) {
    std::optional<std::string> target;
    if (to_one_window) {
        auto label = call.text("target");
        if (!label) return std::unexpected(std::move(label.error()));
        target = std::move(*label);
    }
    auto event = event_name(call);
    if (!event) return std::unexpected(std::move(event.error()));
    auto payload = payload_json(call);
    if (!payload) return std::unexpected(std::move(payload.error()));
    app.emit_json(target, *event, std::move(*payload));
    return Answer(nullptr);
}

// The areas whose commands live in tables of their own.
std::span<const CoreCommand> area_table(std::string_view area) {
    if (area == "image") return image_commands();
    if (area == "resources") return resources_commands();
    if (area == "menu") return menu_commands();
    return {};
}

CommandResult run_app_or_event_command(AppImpl& app, const IpcCall& call) {
    const std::string& command = call.command();
    const AppContext& context = app.context();
    if (command == "plugin:app|name") return Answer(Json(context.name));
    if (command == "plugin:app|version") return Answer(Json(context.version));
    if (command == "plugin:app|identifier") return Answer(Json(context.identifier));
    if (command == "plugin:app|framework_version") {
        return Answer(Json(std::string(kFrameworkVersion)));
    }
    if (command == "plugin:event|listen") return listen(app, call);
    if (command == "plugin:event|unlisten") return unlisten(app, call);
    if (command == "plugin:event|emit") return emit(app, call, false);
    if (command == "plugin:event|emit_to") return emit(app, call, true);
    return std::unexpected("Command " + command + " not found");
}

}  // namespace

bool run_from_table(std::span<const CoreCommand> table, AppImpl& app,
                    const std::shared_ptr<IpcCall>& call, std::string_view name) {
    for (const auto& entry : table) {
        if (entry.name != name) continue;
        if (const auto* now = std::get_if<AnswerNow>(&entry.run)) {
            call->reply((*now)(app, *call));
        } else {
            std::get<AnswerLater>(entry.run)(app, call);
        }
        return true;
    }
    return false;
}

void run_core_command(AppImpl& app, const std::shared_ptr<IpcCall>& call) {
    // "plugin:<area>|<name>"
    std::string_view command = call->command();
    command.remove_prefix(std::min(command.size(), std::string_view("plugin:").size()));
    const auto bar = command.find('|');
    if (bar != std::string_view::npos &&
        run_from_table(area_table(command.substr(0, bar)), app, call, command.substr(bar + 1))) {
        return;
    }
    call->reply(run_app_or_event_command(app, *call));
}

}  // namespace korvi::fw
