#pragma once
// Takers of the framework's own handles for the core commands (see call_args.hpp).
#include <expected>
#include <memory>
#include <string>

#include "framework/call.hpp"

namespace korvi::fw {
class AppImpl;
class GtkAppWindow;
class IpcCall;
}  // namespace korvi::fw

namespace korvi::fw::args {

// The framework's application behind the call; the body receives AppImpl&.
struct Framework {
    using Value = AppImpl*;
    static std::expected<Value, std::string> take(Call& call);
    static AppImpl& pass(Value& value) { return *value; }
};

// The call as the IPC scheme delivered it (window label, origin, raw arguments); the body
// receives const IpcCall&.
struct Delivered {
    using Value = const IpcCall*;
    static std::expected<Value, std::string> take(Call& call);
    static const IpcCall& pass(Value& value) { return *value; }
};

// The window a command acts on: the one its optional `label` names, else the calling
// window. Main thread; the body receives GtkAppWindow&, which is still open.
struct TargetWindow {
    using Value = std::shared_ptr<GtkAppWindow>;
    static std::expected<Value, std::string> take(Call& call);
    static GtkAppWindow& pass(Value& value) { return *value; }
};

}  // namespace korvi::fw::args
