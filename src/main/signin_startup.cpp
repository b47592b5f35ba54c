#include "main/signin_startup.hpp"

#include "main/fatal.hpp"
#include "shared_signin/operations.hpp"
#include "signin/sign_out_watch.hpp"
#include "signin/start_session.hpp"

namespace korvi::shell {

std::string load_address_for(std::string_view start_address) {
    return signin::start_shared_session(start_address);
}

void start_sign_out_reactions(const std::shared_ptr<fw::Window>& main_window,
                              std::string_view start_address) {
    // The switch is read again here: the reactions exist only with shared sign-in on.
    if (!shared_signin::shared_signin_enabled()) return;
    if (auto started = signin::start_sign_out_watch(main_window, start_address); !started)
        fatal_stop("cannot start the sign-out watcher: " + started.error());
}

}  // namespace korvi::shell
