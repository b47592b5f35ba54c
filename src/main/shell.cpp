/*
 * Runs the start-up steps in a fixed order and then gives the thread to the event loop. The
 * sign-in modes are answered before the environment is changed or the application is built, so
 * such a run ends without either. The start address and title are settled next and travel to
 * setup_app inside the setup callback.
 */
#include "main/shell.hpp"

#include <cstdio>
#include <cstdlib>

#include "framework/app.hpp"
#include "main/context_thread.hpp"
#include "main/dispatcher.hpp"
#include "main/environment.hpp"
#include "main/fatal.hpp"
#include "main/locale_title.hpp"
#include "main/setup.hpp"
#include "main/start_address.hpp"
#include "shared_signin/signin_modes.hpp"

namespace korvi::shell {
namespace {

// The command-line sign-in modes print their line and end the process here.
void answer_signin_command_line_modes(std::span<const std::string> args) {
    if (auto exit_code = shared_signin::run_signin_command_line_mode(args)) {
        // std::_Exit need not flush open streams, so buffered output could be lost without this
        // call.
        std::fflush(nullptr);
        std::_Exit(*exit_code);
    }
}

}  // namespace

void set_web_engine_defaults() {
    set_env_default("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
    set_env_default("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
}

void run_shell(std::span<const std::string> args) {
    fw::AppContext context = build_context_on_context_thread();
    answer_signin_command_line_modes(args);
    set_web_engine_defaults();
    std::string start_address = choose_start_address(args);
    std::string title = window_title_for_locale();

    // The callback owns both strings, so it does not depend on this function's locals. They are
    // const inside it, and setup_app receives copies.
    auto app = fw::App::build(std::move(context), dispatch_command,
                              [title = std::move(title), start_address = std::move(start_address)](
                                  fw::App& app) { return setup_app(app, title, start_address); });
    if (!app) fatal_stop("error while running korvi desktop shell: " + app.error());
    (*app)->run();
    std::abort();  // run() ends the process itself
}

}  // namespace korvi::shell
