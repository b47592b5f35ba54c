/*
 * Turns a page call into the framework objects that a core command body works on, or into an error
 * text. Finding the target window builds on finding the application, because the application
 * resolves window labels. The last function moves a command's whole run, argument taking included,
 * off the main thread and sends the reply from there.
 */
#include "framework/core_args.hpp"

#include "core/runtime.hpp"
#include "framework/gtk_app.hpp"
#include "framework/ipc_call.hpp"

namespace korvi::fw::args {

std::expected<AppImpl*, std::string> Framework::take(const Call& call) {
    if (auto* app = dynamic_cast<AppImpl*>(&call.app())) return app;
    return std::unexpected("command " + call.command() + " needs the framework's application");
}

std::expected<const IpcCall*, std::string> Delivered::take(const Call& call) {
    if (const auto* delivered = dynamic_cast<const IpcCall*>(&call)) return delivered;
    return std::unexpected("command " + call.command() + " needs a page call");
}

std::expected<std::shared_ptr<GtkAppWindow>, std::string> TargetWindow::take(const Call& call) {
    auto label = call.optional_text("label");
    if (!label) return std::unexpected(std::move(label.error()));
    auto app = Framework::take(call);
    if (!app) return std::unexpected(std::move(app.error()));
    // A missing label falls back to the calling window. A label whose window is gone is an error,
    // so the command does not land on a different window.
    if (*label) {
        auto window = (*app)->gtk_window(**label);
        if (!window || window->widget() == nullptr) {
            return std::unexpected("window " + **label + " no longer exists");
        }
        return window;
    }
    auto calling = call.calling_window();
    if (!calling) return std::unexpected(std::move(calling.error()));
    // Every window of the framework's application is a GtkAppWindow.
    auto window = std::static_pointer_cast<GtkAppWindow>(std::move(*calling));
    if (window->widget() == nullptr) {
        return std::unexpected("the calling window " + window->label() + " no longer exists");
    }
    return window;
}

void answer_from_blocking_pool(const std::shared_ptr<IpcCall>& call,
                               CommandResult (*run)(const Call&)) {
    // The task holds its own copy of the shared pointer, which keeps the call alive after this
    // function has returned.
    core::spawn([call, run] {
        // An exception that escapes the body comes back as the join failure's message.
        auto result = core::run_blocking([&] { return run(*call); });
        call->reply(result ? std::move(*result)
                           : CommandResult(std::unexpected(std::move(result.error().message))));
    });
}

}  // namespace korvi::fw::args
