#pragma once
#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "main/load_target.hpp"

namespace korvi::shell {

// The main window's settings: label main, the load target, the title, 1280 × 800 inner
// size (when not maximised), at least 480 × 360, maximised and shown, file drops left to
// the page, and the initialization script.
fw::WindowConfig main_window_config(LoadTarget target, std::string title, std::string init_script);

// The host the permission policy grants to: present when `start_address` parses and has one.
std::optional<std::string> permission_start_host(std::string_view start_address);

// The setup step, run once on the main thread when the event loop is ready: registers the
// download slots, builds the main window with its hooks, and starts the sign-out reactions.
fw::Status setup_app(fw::App& app, std::string title, std::string start_address);

}  // namespace korvi::shell
