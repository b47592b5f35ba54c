#pragma once
// Core command rows over typed arguments (see call_args.hpp), and the takers of the
// framework's own handles.
#include <expected>
#include <memory>
#include <string>

#include "framework/call.hpp"
#include "framework/call_args.hpp"
#include "framework/core_command_table.hpp"
#include "framework/ipc_call.hpp"

namespace korvi::fw {
class AppImpl;
class GtkAppWindow;
}  // namespace korvi::fw

namespace korvi::fw::args {

// The framework's application behind the call; the body receives AppImpl&.
struct Framework {
    using Value = AppImpl*;
    static std::expected<Value, std::string> take(const Call& call);
    static AppImpl& pass(Value& value) { return *value; }
};

// The call as the IPC scheme delivered it (window label, origin, raw arguments); the body
// receives const IpcCall&.
struct Delivered {
    using Value = const IpcCall*;
    static std::expected<Value, std::string> take(const Call& call);
    static const IpcCall& pass(Value& value) { return *value; }
};

// The window a command acts on: the one its optional `label` names, else the calling
// window. Main thread; the body receives GtkAppWindow&, which is still open.
struct TargetWindow {
    using Value = std::shared_ptr<GtkAppWindow>;
    static std::expected<Value, std::string> take(const Call& call);
    static GtkAppWindow& pass(Value& value) { return *value; }
};

// A row that answers at once on the main thread: takes Args in order, then runs Body.
template <auto Body, class... Args>
CommandResult now(AppImpl&, const IpcCall& call) {
    return take_and_run<Body, Args...>(call);
}

// Takes the arguments and runs the body on the blocking pool, and answers from there; for
// commands that read files. `run` touches no GTK object.
void answer_from_blocking_pool(const std::shared_ptr<IpcCall>& call,
                               CommandResult (*run)(const Call&));

// A row whose work reads files: taken, run and answered off the main thread.
template <auto Body, class... Args>
void off_main(AppImpl&, const std::shared_ptr<IpcCall>& call) {
    answer_from_blocking_pool(call, take_and_run<Body, Args...>);
}

}  // namespace korvi::fw::args
