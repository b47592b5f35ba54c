#pragma once
#include <span>
#include <string>

namespace korvi::shell {

// The program's entry: builds the application context, answers the command-line sign-in
// modes, sets the web engine's environment defaults, settles the start address and the
// title, builds the application and hands the process to its event loop. Never returns.
[[noreturn]] void run_shell(std::span<const std::string> args);

// Sets WEBKIT_DISABLE_DMABUF_RENDERER and WEBKIT_DISABLE_COMPOSITING_MODE to "1" where
// they are absent from the environment.
void set_web_engine_defaults();

}  // namespace korvi::shell
