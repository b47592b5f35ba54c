#include "main/window_bounds.hpp"
#include "main/window_commands.hpp"

namespace korvi::shell {
namespace {

fw::CommandResult answer(const fw::Status& status) {
    if (!status) return std::unexpected(status.error());
    return nullptr;
}

}  // namespace

fw::CommandResult window_ctl(fw::Window& window, std::string_view op, std::optional<double> width,
                             std::optional<double> height) {
    if (op == "size") {
        LogicalSize size = bounded_size(width, height, kResizeBounds);
        // Leaving fullscreen and maximised first lets the new size take effect.
        (void)window.set_fullscreen(false);
        (void)window.unmaximize();
        if (auto sized = window.set_size(size.width, size.height); !sized) return answer(sized);
        (void)window.center();
        return nullptr;
    }
    if (op == "close") return answer(window.close());
    if (op == "front") {
        (void)window.show();
        return answer(window.set_focus());
    }
    if (op == "framed") return answer(window.set_decorations(true));
    if (op == "frameless") return answer(window.set_decorations(false));
    if (op == "maximize") return answer(window.maximize());
    if (op == "fullscreen") return answer(window.set_fullscreen(true));
    return std::unexpected(std::string(kUnknownOp));
}

}  // namespace korvi::shell
