#pragma once
#include <string>
#include <string_view>

#include "framework/json.hpp"
#include "framework/window.hpp"
#include "shared_signin/url.hpp"

namespace korvi::signin {

// The shell's own-page test on the calling window and the calling frame's own origin, handed
// in by the shell core that owns it.
using OwnPageTest = bool (*)(fw::Window&, std::string_view frame_origin);

// The page commands of the shared sign-in. Each applies the own-page test first (failing
// with "no"), then the shared sign-in switch, then does its work; failures are the
// operations' words. `frame_origin` is the calling frame's own origin; `origin` is where the
// platform's sign-in endpoints are.

// {"signed_in":bool}: whether the keyring holds a valid shared record. Reads the keyring
// only: no lock, no HTTP, no log line.
fw::CommandResult signin_state(OwnPageTest own_page, fw::Window& window,
                               std::string_view frame_origin);

// Hands the page's session (an access token, or a ticket) to the other applications.
fw::CommandResult signin_mint(OwnPageTest own_page, fw::Window& window,
                              std::string_view frame_origin, std::string_view access,
                              std::string_view origin = shared_signin::SIGNIN_ORIGIN);
fw::CommandResult signin_share(OwnPageTest own_page, fw::Window& window,
                               std::string_view frame_origin, std::string_view ticket,
                               std::string_view origin = shared_signin::SIGNIN_ORIGIN);

// Signs out everywhere from any page: whether a record existed.
fw::CommandResult signin_forget(std::string_view origin = shared_signin::SIGNIN_ORIGIN);

// Signs out everywhere from the own page and signs this window out at once: takes the new
// marker as seen (so the watcher does not react a second time), clears the browsing data
// and opens the built-in start address.
fw::CommandResult signin_forget_here(OwnPageTest own_page, fw::Window& window,
                                     std::string_view frame_origin,
                                     std::string_view origin = shared_signin::SIGNIN_ORIGIN);

// The bodies as the dispatcher's table runs them, with the shell's own-page test bound.
template <OwnPageTest OwnPage>
fw::CommandResult signin_state_command(fw::Window& window, std::string_view frame_origin) {
    return signin_state(OwnPage, window, frame_origin);
}
template <OwnPageTest OwnPage>
fw::CommandResult signin_mint_command(fw::Window& window, std::string_view frame_origin,
                                      std::string access) {
    return signin_mint(OwnPage, window, frame_origin, access);
}
template <OwnPageTest OwnPage>
fw::CommandResult signin_share_command(fw::Window& window, std::string_view frame_origin,
                                       std::string ticket) {
    return signin_share(OwnPage, window, frame_origin, ticket);
}
inline fw::CommandResult signin_forget_command() {
    return signin_forget();
}
template <OwnPageTest OwnPage>
fw::CommandResult signin_forget_here_command(fw::Window& window, std::string_view frame_origin) {
    return signin_forget_here(OwnPage, window, frame_origin);
}

}  // namespace korvi::signin
