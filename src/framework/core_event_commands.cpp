/*
 * Serves the page's event commands: registering and removing listeners in the application's event
 * hub, and emitting events with a JSON payload. Each row lists takers that check and convert the
 * arguments before the body runs, so the bodies see a valid event name and a payload already in
 * JSON text. Listeners are tied to the window label and origin of the delivered call, not to
 * values the page passes as arguments.
 */
#include <array>
#include <optional>
#include <string>

#include "framework/call_args.hpp"
#include "framework/core_area_tables.hpp"
#include "framework/core_args.hpp"
#include "framework/event_hub.hpp"
#include "framework/gtk_app.hpp"
#include "framework/ipc_call.hpp"

namespace korvi::fw {
namespace {

using namespace args;

// The `event` argument, which must be a valid event name.
struct EventName {
    using Value = std::string;
    static std::expected<Value, std::string> take(const Call& call) {
        auto event = call.text("event");
        if (!event) return event;
        if (!valid_event_name(*event)) {
            return std::unexpected(
                "invalid event name: only letters, digits and - / : _ are allowed");
        }
        return event;
    }
    static Value&& pass(Value& value) { return std::move(value); }
};

// The "payload" member as JSON text (null when missing).
struct PayloadJson {
    using Value = std::string;
    static std::expected<Value, std::string> take(const Call& call) {
        auto delivered = Delivered::take(call);
        if (!delivered) return std::unexpected(std::move(delivered.error()));
        const CallArguments& arguments = (*delivered)->arguments();
        // A call with a byte body has no JSON members, so it counts as having no payload.
        if (arguments.is_bytes()) return std::string("null");
        // With exceptions turned off, malformed text gives a discarded value, which the next check
        // turns into an error.
        auto body = Json::parse(arguments.body(), nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            return std::unexpected("invalid args for command `" + call.command() + "`");
        }
        auto it = body.find("payload");
        if (it == body.end()) return std::string("null");
        // Invalid UTF-8 inside a string is replaced; the default handler would throw here.
        return it->dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    static Value&& pass(Value& value) { return std::move(value); }
};

// Answers with the same handler number, which the page passes to unlisten later.
CommandResult listen(AppImpl& app, const IpcCall& call, std::string event, std::uint64_t handler) {
    app.events().listen(call.window_label(), call.origin(), std::move(event), handler);
    return Answer(Json(handler));
}

// Answers null whether or not a listener matched.
CommandResult unlisten(AppImpl& app, const IpcCall& call, std::string event,
                       std::uint64_t handler) {
    app.events().unlisten(call.window_label(), event, handler);
    return nullptr;
}

CommandResult emit(AppImpl& app, std::string event, std::string payload) {
    app.emit_json(std::nullopt, event, std::move(payload));
    return nullptr;
}

CommandResult emit_to(AppImpl& app, std::string target, std::string event, std::string payload) {
    app.emit_json(std::move(target), event, std::move(payload));
    return nullptr;
}

// The takers of a row stand in the order of its body's parameters, so a change to one needs the
// same change to the other.
constexpr std::array kCommands = std::to_array<CoreCommand>({
    {"listen", now<listen, Framework, Delivered, EventName, Count<"handler">>},
    {"unlisten", now<unlisten, Framework, Delivered, EventName, Count<"handler">>},
    {"emit", now<emit, Framework, EventName, PayloadJson>},
    {"emit_to", now<emit_to, Framework, Text<"target">, EventName, PayloadJson>},
});

}  // namespace

std::span<const CoreCommand> core_event_commands() {
    return kCommands;
}

}  // namespace korvi::fw
