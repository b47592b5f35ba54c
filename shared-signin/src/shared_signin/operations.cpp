/*
 * Creates and removes the shared sign-in record in the vault. Mint starts from an access token and
 * adopt from a ready ticket; both go through store_client_session, which trades the ticket for a
 * session and stores it. Forget goes through sign_out_everywhere, which revokes, deletes and then
 * marks. Either path holds the device lock from before its first request to its end. Failures
 * travel as SigninError and reach the caller as one word, with the detail kept for the log.
 */
#include "shared_signin/operations.hpp"

#include <cstdlib>

#include "core/runtime.hpp"
#include "core/text.hpp"
#include "shared_signin/dir.hpp"
#include "shared_signin/lock.hpp"
#include "shared_signin/marker.hpp"
#include "shared_signin/record.hpp"
#include "shared_signin/signin_log.hpp"

namespace korvi::shared_signin {
namespace {

using namespace std::chrono_literals;

// Limits only the wait for the device lock, not how long a holder keeps it, which spans whole
// network calls.
constexpr std::chrono::nanoseconds kLockWait = 3s;

// The steps shared by mint and adopt once the page's credential has been checked:
// `ticket_for` answers the ticket to turn into a client session.
template <class TicketFor>
std::expected<void, SigninError> store_client_session(SigninContext& context,
                                                      TicketFor&& ticket_for) {
    // Taken before the ticket is fetched and held until return, so a sign-out under the same lock
    // runs wholly before or wholly after this and cannot fall between the session call and the
    // store.
    auto lock = acquire_device_lock(context.dir, context.lock_wait);
    if (!lock) return std::unexpected(SigninError::busy());
    std::expected<std::string, NetError> ticket = ticket_for(context.client);
    if (!ticket) return std::unexpected(SigninError::from(ticket.error()));
    auto session = client_session(context.client, *ticket);
    if (!session) return std::unexpected(SigninError::from(session.error()));
    // Checked before anything is stored: a refresh token of 10 characters would end as no-vault
    // with the vault left as it was.
    auto record = new_shared_record(session->user_id, session->refresh_token);
    if (!record)
        return std::unexpected(SigninError::no_vault("the session breaks the record rules"));
    if (auto stored = vault_store(context.identity, shared_record_to_json(*record)); !stored)
        return std::unexpected(SigninError::no_vault(std::move(stored.error())));
    return {};
}

// Logs "<verb>: shared record written" or the failure line and answers accordingly.
std::expected<bool, std::string> report(std::string_view verb,
                                        const std::expected<void, SigninError>& outcome) {
    std::string line(verb);
    if (outcome) {
        signin_log(line + ": shared record written");
        return true;
    }
    signin_log(signin_failure_line(verb, outcome.error()));
    return std::unexpected(signin_error_word(outcome.error()));
}

}  // namespace

SigninContext make_signin_context(std::filesystem::path dir, std::string_view origin) {
    return SigninContext{vault_identity(), std::move(dir), kLockWait, signin_http_client(origin)};
}

// Gives network failures their word and keeps the detail. An Unavailable with the detail "no reply
// headers in time" is logged by mint as "mint: unavailable (no reply headers in time)", while the
// caller gets "unavailable".
SigninError SigninError::from(NetError error) {
    switch (error.kind) {
        case NetError::Refused:
            return {Kind::Refused, {}, std::move(error.detail)};
        case NetError::Unavailable:
            return {Kind::Other, "unavailable", std::move(error.detail)};
        case NetError::BadReply:
            break;
    }
    return {Kind::Other, "bad-reply", std::move(error.detail)};
}

std::string signin_error_word(const SigninError& error) {
    switch (error.kind) {
        case SigninError::Kind::Busy:
            return "busy";
        case SigninError::Kind::Refused:
            return "refused";
        case SigninError::Kind::NoVault:
            return "no-vault";
        case SigninError::Kind::Other:
            break;
    }
    return error.text;
}

std::string signin_failure_line(std::string_view verb, const SigninError& error) {
    std::string line = std::string(verb) + ": " + signin_error_word(error);
    if (!error.detail.empty()) line += " (" + error.detail + ")";
    return line;
}

bool shared_signin_enabled() {
    // Unset, empty or malformed values leave sign-in on, and so do "false" and "00"; " 0 " turns
    // it off.
    const char* value = std::getenv("KORVI_SHARED_SIGNIN");
    if (value == nullptr || !core::is_valid_utf8(value)) return true;
    return core::trim_white_space(value) != "0";
}

std::expected<bool, SigninError> sign_out_everywhere(SigninContext& context) {
    auto lock = acquire_device_lock(context.dir, context.lock_wait);
    if (!lock) return std::unexpected(SigninError::busy());
    // The record is read first because it holds the token needed for the revocation, and deleting
    // it would lose that token. The marker comes last, so a failed load or delete returns without
    // writing one.
    auto record = load_shared_record(context.identity);
    if (!record) return std::unexpected(SigninError::no_vault(std::move(record.error())));
    // The sign-out goes on whatever the platform answers, or when it cannot be reached.
    if (*record) logout_everywhere_call(context.client, (*record)->refresh_token);
    // Runs even when no record was loaded, and the marker step follows then too, so a sign-out
    // with nothing stored still moves the marker on.
    if (auto deleted = vault_delete(context.identity); !deleted)
        return std::unexpected(SigninError::no_vault(std::move(deleted.error())));
    mark_signed_out(context.dir);
    return record->has_value();
}

std::expected<bool, std::string> mint_shared_session(const std::filesystem::path& dir,
                                                     std::string_view access_token,
                                                     std::string_view origin) {
    auto context = make_signin_context(dir, origin);
    std::expected<void, SigninError> outcome;
    if (core::trim_white_space(access_token).empty()) {
        // A blank token takes no lock and sends no request, yet still passes through report and is
        // logged as "mint: bad-token".
        outcome = std::unexpected(SigninError{SigninError::Kind::Other, "bad-token"});
    } else {
        // The token goes to the platform exactly as given; trimming only tested emptiness.
        outcome = store_client_session(
            context, [&](SigninHttpClient& client) { return mint_ticket(client, access_token); });
    }
    return report("mint", outcome);
}

std::expected<bool, std::string> adopt_shared_session(const std::filesystem::path& dir,
                                                      std::string_view ticket,
                                                      std::string_view origin) {
    auto context = make_signin_context(dir, origin);
    std::expected<void, SigninError> outcome;
    if (core::trim_white_space(ticket).empty()) {
        outcome = std::unexpected(SigninError{SigninError::Kind::Other, "bad-ticket"});
    } else {
        // The caller's ticket takes the place of a minted one, so the client goes unused here and
        // the only request is the client-session call.
        outcome = store_client_session(context, [&](SigninHttpClient&) {
            return std::expected<std::string, NetError>(std::string(ticket));
        });
    }
    return report("adopt", outcome);
}

std::expected<bool, std::string> forget_shared_session_worker(const std::filesystem::path& dir,
                                                              std::string_view origin) {
    auto context = make_signin_context(dir, origin);
    auto existed = sign_out_everywhere(context);
    if (!existed) {
        signin_log(signin_failure_line("forget", existed.error()));
        return std::unexpected(signin_error_word(existed.error()));
    }
    // False is an answer, not a failure: there was no record to remove, but the sign-out steps
    // have run.
    signin_log(*existed ? "forget: record removed" : "forget: no record");
    return *existed;
}

std::expected<bool, std::string> run_signin_worker(
    std::function<std::expected<bool, std::string>()> worker) {
    // Two layers come back: the outer says whether the worker ran to its end, the inner is its own
    // answer, passed on unchanged even when that is a failure word.
    auto answer = core::run_blocking(std::move(worker));
    if (!answer) return std::unexpected(std::string("worker"));
    return std::move(*answer);
}

std::expected<bool, std::string> forget_shared_session(std::string_view origin) {
    // When switched off, nothing is locked, revoked, deleted or marked, and the caller gets the
    // same false as for a missing record.
    if (!shared_signin_enabled()) return false;
    auto dir = shared_signin_dir();
    std::string origin_text(origin);
    return run_signin_worker(
        [dir, origin_text] { return forget_shared_session_worker(dir, origin_text); });
}

}  // namespace korvi::shared_signin
