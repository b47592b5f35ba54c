#pragma once
#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "framework/window.hpp"

namespace korvi::signin {

using namespace std::chrono_literals;

// How long the watcher thread sleeps before each check.
inline constexpr std::chrono::nanoseconds kSignOutCheckInterval = 1500ms;

// The line logged once per sign-out made elsewhere.
inline constexpr std::string_view kSignedOutElsewhereLine =
    "signed out elsewhere: clearing this app's cookies and showing the sign-in wall";

// Reads the sign-out marker anew. When it is newer than the last one seen (and this
// process is not signing out by itself at the moment), takes it,
// logs one line, clears the window's browsing data and sends the window to `address`;
// answers whether that navigation was accepted. Otherwise (or when `address` does not
// parse) answers whether the window still shows a page. True means "keep watching".
bool check_signed_out_elsewhere(fw::Window& window, std::string_view address);

// The watcher thread's body: a check every interval until one answers false.
void sign_out_watcher(std::shared_ptr<fw::Window> window, std::string address,
                      std::chrono::nanoseconds interval = kSignOutCheckInterval);

// The window-event listener: one check (answer ignored) whenever the window gains focus,
// handed to the task workers; the listener itself returns at once.
void recheck_on_focus(std::shared_ptr<fw::Window> window, std::string address,
                      const fw::WindowEvent& event);

// Registers the focus listener on the main window and starts the detached watcher thread,
// each with its own handle and copy of `address`. Fails only when no thread can be started.
std::expected<void, std::string> start_sign_out_watch(const std::shared_ptr<fw::Window>& window,
                                                      std::string_view address);

}  // namespace korvi::signin
