#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "framework/json.hpp"
#include "framework/window.hpp"

namespace korvi::shell {

inline constexpr std::string_view kUnknownOp = "korvi_window_ctl: unknown op";
inline constexpr std::string_view kDefaultPanelTitle = "کوروی";

// korvi_window_ctl: size, close, front, framed, frameless, maximize or fullscreen the
// calling window.
fw::CommandResult window_ctl(fw::Window& window, std::string_view op, std::optional<double> width,
                             std::optional<double> height);

struct OpenWindowArgs {
    std::string url;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<std::string> label;
    std::optional<std::string> title;
};

// The settings of a new panel window for these arguments, or the address rule's refusal.
std::expected<fw::WindowConfig, std::string> panel_window_config(const OpenWindowArgs& args);

// korvi_open_window: raise the window with the requested label, or open a new one.
fw::CommandResult open_window(fw::App& app, std::string url, std::optional<double> width,
                              std::optional<double> height, std::optional<std::string> label,
                              std::optional<std::string> title);

// korvi_open_app_window: start a second shell process on a panel address.
fw::CommandResult open_app_window(std::string_view url);
// The same with the running executable named by the symbolic link `executable_link`
// (/proc/self/exe for the shell itself).
fw::CommandResult open_app_window_using(std::string_view url, const std::string& executable_link);

}  // namespace korvi::shell
