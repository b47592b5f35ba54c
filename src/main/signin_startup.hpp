#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "framework/window.hpp"

namespace korvi::shell {

// Where the shared sign-in meets the setup step.

// The address the main window opens on: the session hand-off address when a stored
// shared session could be handed over, else `start_address` itself.
std::string load_address_for(std::string_view start_address);

// Reads the shared sign-in switch and, when it is on, starts the reactions to a sign-out
// made in another application: the focus listener on the main window and the watcher thread.
void start_sign_out_reactions(const std::shared_ptr<fw::Window>& main_window,
                              std::string_view start_address);

}  // namespace korvi::shell
