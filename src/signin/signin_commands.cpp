#include "signin/signin_commands.hpp"

#include <expected>
#include <filesystem>

#include "core/url.hpp"
#include "korvi/build_settings.hpp"
#include "shared_signin/dir.hpp"
#include "shared_signin/marker.hpp"
#include "shared_signin/operations.hpp"
#include "shared_signin/signin_log.hpp"
#include "shared_signin/vault.hpp"
#include "signin/last_sign_out.hpp"

namespace korvi::signin {
namespace {

namespace ss = shared_signin;

constexpr std::string_view kNotOwnPage = "no";

fw::CommandResult answer(const std::expected<bool, std::string>& outcome) {
    if (!outcome) return std::unexpected(outcome.error());
    return fw::Json(*outcome);
}

// Runs one of the blocking workers for the sign-in directory on the blocking pool.
template <class Worker>
fw::CommandResult run_worker(Worker worker, std::string_view credential, std::string_view origin) {
    if (!ss::shared_signin_enabled()) return fw::Json(false);
    std::filesystem::path dir = ss::shared_signin_dir();
    return answer(ss::run_signin_worker(
        [worker, dir, text = std::string(credential), origin = std::string(origin)] {
            return worker(dir, text, origin);
        }));
}

}  // namespace

fw::CommandResult signin_state(OwnPageTest own_page, fw::Window& window,
                               std::string_view frame_origin) {
    if (!own_page(window, frame_origin)) return std::unexpected(std::string(kNotOwnPage));
    bool signed_in = false;
    if (ss::shared_signin_enabled()) {
        // A vault failure reads as no record.
        auto stored = ss::load_shared_record(ss::vault_identity());
        signed_in = stored && stored->has_value();
    }
    return fw::Json{{"signed_in", signed_in}};
}

fw::CommandResult signin_mint(OwnPageTest own_page, fw::Window& window,
                              std::string_view frame_origin, std::string_view access,
                              std::string_view origin) {
    if (!own_page(window, frame_origin)) return std::unexpected(std::string(kNotOwnPage));
    return run_worker(&ss::mint_shared_session, access, origin);
}

fw::CommandResult signin_share(OwnPageTest own_page, fw::Window& window,
                               std::string_view frame_origin, std::string_view ticket,
                               std::string_view origin) {
    if (!own_page(window, frame_origin)) return std::unexpected(std::string(kNotOwnPage));
    return run_worker(&ss::adopt_shared_session, ticket, origin);
}

fw::CommandResult signin_forget(std::string_view origin) {
    return answer(ss::forget_shared_session(origin));
}

fw::CommandResult signin_forget_here(OwnPageTest own_page, fw::Window& window,
                                     std::string_view frame_origin, std::string_view origin) {
    if (!own_page(window, frame_origin)) return std::unexpected(std::string(kNotOwnPage));
    std::expected<bool, std::string> existed;
    {
        // Without the scope a check between the marker write and the store below would
        // react to this very sign-out a second time.
        OwnSignOutScope own;
        existed = ss::forget_shared_session(origin);
        // A failed sign-out leaves this window as it is.
        if (!existed) return std::unexpected(existed.error());
        // The marker the sign-out just wrote is this process's own: not news to the watcher.
        store_last_sign_out_seen(ss::read_signed_out_at(ss::shared_signin_dir()));
    }
    ss::signin_log("forget: this app clears its cookies now");
    (void)window.clear_browsing_data();
    if (auto start = core::parse_url(build::kStartUrl)) (void)window.navigate(start->href());
    return fw::Json(*existed);
}

}  // namespace korvi::signin
