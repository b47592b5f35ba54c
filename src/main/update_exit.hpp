#pragma once
#include "framework/app.hpp"

namespace korvi::shell {

// How long the shell stays after starting an update installer, so the installer can
// replace it once it has gone.
inline constexpr int kExitDelayMs = 900;

// The exit thread's body: sleeps, then asks the main loop to exit with code 0; when the
// loop is gone, runs the framework's pre-exit clean-up and ends the process with status 0.
void delayed_exit_after_install(fw::App& app);

// Starts the exit thread (plain, not joined). When no thread can be started, the same
// exit is scheduled on the main loop kExitDelayMs later instead.
void start_delayed_exit(fw::App& app);

// The fallback: a main-loop timer that makes the same exit request.
void schedule_exit_on_main_loop(fw::App& app);

}  // namespace korvi::shell
