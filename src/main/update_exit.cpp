#include "main/update_exit.hpp"

#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace korvi::shell {

namespace {

void exit_now(fw::App& app) {
    if (!app.request_exit(0)) {
        app.pre_exit_cleanup();
        std::_Exit(0);
    }
}

}  // namespace

void delayed_exit_after_install(fw::App& app) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kExitDelayMs));
    exit_now(app);
}

void start_delayed_exit(fw::App& app) {
    try {
        // The application object lives until the process ends, so the thread may keep a
        // reference to it.
        std::thread(delayed_exit_after_install, std::ref(app)).detach();
    } catch (const std::system_error&) {
        schedule_exit_on_main_loop(app);
    }
}

void schedule_exit_on_main_loop(fw::App& app) {
    fw::run_on_main_after(std::chrono::milliseconds(kExitDelayMs), [&app] { exit_now(app); });
}

}  // namespace korvi::shell
