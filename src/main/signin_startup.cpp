#include "main/signin_startup.hpp"

namespace korvi::shell {

// The shared sign-in hand-off and its watcher plug in here; until they exist the main
// window opens on the start address and nothing watches for sign-outs.

std::string load_address_for(std::string_view start_address) {
    return std::string(start_address);
}

void start_sign_out_reactions(const std::shared_ptr<fw::Window>& /*main_window*/,
                              std::string_view /*start_address*/) {}

}  // namespace korvi::shell
