#include "signin/sign_out_watch.hpp"

#include <system_error>
#include <thread>

#include "core/runtime.hpp"
#include "core/url.hpp"
#include "shared_signin/dir.hpp"
#include "shared_signin/marker.hpp"
#include "shared_signin/signin_log.hpp"
#include "signin/last_sign_out.hpp"

namespace korvi::signin {

bool check_signed_out_elsewhere(fw::Window& window, std::string_view address) {
    // Resolved anew each time: nothing about the directory is cached between checks.
    std::int64_t marker = shared_signin::read_signed_out_at(shared_signin::shared_signin_dir());
    // During this process's own sign-out the marker it writes is its own to store; any
    // other new one is covered by that sign-out's clearing and navigation.
    if (!own_sign_out_running() && take_newer_sign_out(marker)) {
        shared_signin::signin_log(kSignedOutElsewhereLine);
        (void)window.clear_browsing_data();
        if (auto parsed = core::parse_url(address)) {
            return window.navigate(parsed->href()).has_value();
        }
    }
    // Liveness: only whether the window and its web view still exist counts.
    return window.current_url().has_value();
}

void sign_out_watcher(std::shared_ptr<fw::Window> window, std::string address,
                      std::chrono::nanoseconds interval) {
    do {
        std::this_thread::sleep_for(interval);
    } while (check_signed_out_elsewhere(*window, address));
}

void recheck_on_focus(std::shared_ptr<fw::Window> window, std::string address,
                      const fw::WindowEvent& event) {
    if (event.kind != fw::WindowEvent::Kind::FocusGained) return;
    // Events arrive inside a GTK signal handler on the main thread. The check may clear the
    // browsing data, which waits for the engine: there that wait would need a nested main
    // loop, inside which page calls, window events and even this window's destruction could
    // run. On a worker it waits as the watcher thread's check does.
    core::spawn([window = std::move(window), address = std::move(address)] {
        (void)check_signed_out_elsewhere(*window, address);
    });
}

std::expected<void, std::string> start_sign_out_watch(const std::shared_ptr<fw::Window>& window,
                                                      std::string_view address) {
    // The listener holds the window weakly: the window keeps its listeners, and a strong
    // handle there would keep the window object alive for ever.
    std::weak_ptr<fw::Window> listener_window = window;
    window->on_event([listener_window, address = std::string(address)](const fw::WindowEvent& e) {
        if (auto held = listener_window.lock()) recheck_on_focus(std::move(held), address, e);
    });
    try {
        std::thread(sign_out_watcher, window, std::string(address), kSignOutCheckInterval).detach();
    } catch (const std::system_error& error) {
        return std::unexpected(std::string(error.what()));
    }
    return {};
}

}  // namespace korvi::signin
