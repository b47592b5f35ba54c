#include "signin/start_session.hpp"

#include <expected>
#include <optional>

#include "shared_signin/dir.hpp"
#include "shared_signin/lock.hpp"
#include "shared_signin/marker.hpp"
#include "shared_signin/net.hpp"
#include "shared_signin/operations.hpp"
#include "shared_signin/record.hpp"
#include "shared_signin/signin_log.hpp"
#include "shared_signin/vault.hpp"
#include "signin/last_sign_out.hpp"

namespace korvi::signin {
namespace {

namespace ss = shared_signin;

// Why no hand-off happened; the word is logged.
enum class StartOutcome { NoRecord, Refused, Offline, Busy, NoVault };

std::string_view outcome_word(StartOutcome outcome) {
    switch (outcome) {
        case StartOutcome::NoRecord:
            return "no-record";
        case StartOutcome::Refused:
            return "refused";
        case StartOutcome::Offline:
            return "offline";
        case StartOutcome::Busy:
            return "busy";
        case StartOutcome::NoVault:
            break;
    }
    return "no-vault";
}

// The outcome, and what went wrong underneath (the keyring's error text, the HTTP status
// or transfer error) for the log line only.
struct StartFailure {
    StartOutcome outcome;
    std::string detail = {};
};

// 401/403 mean the platform no longer accepts the stored session; anything else may pass.
StartFailure net_failure(ss::NetError error) {
    return {error == ss::NetError::Refused ? StartOutcome::Refused : StartOutcome::Offline,
            std::move(error.detail)};
}

// Steps from the held lock to the ticket. The caller releases the lock afterwards.
std::expected<std::string, StartFailure> hand_off_under_lock(ss::SigninContext& context,
                                                             std::string_view start_address) {
    auto stored = ss::load_shared_record(context.identity);
    if (!stored) return std::unexpected(StartFailure{StartOutcome::NoVault, stored.error()});
    if (!*stored) return std::unexpected(StartFailure{StartOutcome::NoRecord});
    const ss::SharedRecord& record = **stored;

    auto refreshed = ss::refresh_shared_session(context.client, record.refresh_token);
    if (!refreshed) {
        // A refused session is dead everywhere; a failed deletion changes nothing here.
        if (refreshed.error() == ss::NetError::Refused) (void)ss::vault_delete(context.identity);
        return std::unexpected(net_failure(refreshed.error()));
    }

    auto rotated = ss::new_shared_record(record.user_id, refreshed->refresh_token);
    if (!rotated) {
        return std::unexpected(
            StartFailure{StartOutcome::NoVault, "the refreshed session breaks the record rules"});
    }
    if (auto written = ss::vault_store(context.identity, ss::shared_record_to_json(*rotated));
        !written) {
        return std::unexpected(StartFailure{StartOutcome::NoVault, std::move(written.error())});
    }

    auto ticket = ss::mint_ticket(context.client, refreshed->token);
    if (!ticket) {
        if (ticket.error() == ss::NetError::Refused) (void)ss::vault_delete(context.identity);
        return std::unexpected(net_failure(ticket.error()));
    }
    return ss::session_handoff_url(*ticket, ss::same_site_path(start_address),
                                   context.client.origin());
}

}  // namespace

std::string start_shared_session(std::string_view start_address, std::string_view origin) {
    if (!ss::shared_signin_enabled()) {
        ss::signin_log("start: off");
        return std::string(start_address);
    }
    auto context = ss::make_signin_context(ss::shared_signin_dir(), origin);
    // Seeded before the lock and whatever comes later: a sign-out made before this start
    // is not news to this process.
    store_last_sign_out_seen(ss::read_signed_out_at(context.dir));

    std::expected<std::string, StartFailure> handed_off =
        std::unexpected(StartFailure{StartOutcome::Busy});
    if (auto lock = ss::acquire_device_lock(context.dir, context.lock_wait)) {
        handed_off = hand_off_under_lock(context, start_address);
        // Released before the line is written and before the window is built.
        ss::release_device_lock(*lock);
    }
    if (!handed_off) {
        const StartFailure& failure = handed_off.error();
        std::string line =
            "start: own sign-in (" + std::string(outcome_word(failure.outcome)) + ")";
        if (!failure.detail.empty()) line += " (" + failure.detail + ")";
        ss::signin_log(line);
        return std::string(start_address);
    }
    ss::signin_log("start: shared session \u2192 ticket hand-off");
    return std::move(*handed_off);
}

}  // namespace korvi::signin
