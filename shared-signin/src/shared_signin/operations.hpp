#pragma once
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "shared_signin/net.hpp"
#include "shared_signin/vault.hpp"

namespace korvi::shared_signin {

// What one sign-in operation works with; made for the operation and dropped with it.
struct SigninContext {
    VaultIdentity identity;
    std::filesystem::path dir;
    std::chrono::nanoseconds lock_wait;
    SigninHttpClient client;
};

// The vault identity, `dir`, a 3 s lock wait and a new sign-in HTTP client for `origin`.
SigninContext make_signin_context(std::filesystem::path dir,
                                  std::string_view origin = SIGNIN_ORIGIN);

struct SigninError {
    enum class Kind { Busy, Refused, NoVault, Other };
    Kind kind;
    std::string text;  // for Other: "bad-token", "bad-ticket", "unavailable" or "bad-reply"
    // What went wrong underneath (the keyring's error text, the HTTP status or transfer
    // error), for the log line only: the page and peers see the word alone.
    std::string detail = {};

    static SigninError busy() { return {Kind::Busy, {}}; }
    static SigninError no_vault(std::string detail) {
        return {Kind::NoVault, {}, std::move(detail)};
    }
    static SigninError from(NetError error);
};

// "busy", "refused", "no-vault", or the text of Other.
std::string signin_error_word(const SigninError& error);

// The log line's text for a failure: "<verb>: <word>", then " (<detail>)" when there is one.
std::string signin_failure_line(std::string_view verb, const SigninError& error);

// Off only when KORVI_SHARED_SIGNIN is valid UTF-8 and "0" after trimming white space.
bool shared_signin_enabled();

// Under the device lock: revokes the stored session at the platform (outcome ignored),
// deletes the record and writes a new sign-out marker. Answers whether a valid record
// existed; fails only with Busy or NoVault.
std::expected<bool, SigninError> sign_out_everywhere(SigninContext& context);

// The blocking workers: each makes its own context, logs one line and answers true
// (or, for forget, whether a record existed) or the failure word.
std::expected<bool, std::string> mint_shared_session(const std::filesystem::path& dir,
                                                     std::string_view access_token,
                                                     std::string_view origin = SIGNIN_ORIGIN);
std::expected<bool, std::string> adopt_shared_session(const std::filesystem::path& dir,
                                                      std::string_view ticket,
                                                      std::string_view origin = SIGNIN_ORIGIN);
std::expected<bool, std::string> forget_shared_session_worker(
    const std::filesystem::path& dir, std::string_view origin = SIGNIN_ORIGIN);

// Runs a worker on the blocking pool and waits for it; "worker" when it did not finish
// normally.
std::expected<bool, std::string> run_signin_worker(
    std::function<std::expected<bool, std::string>()> worker);

// False at once when shared sign-in is off; else the forget worker's answer for the
// sign-in directory, run on the blocking pool ("worker" on a join failure).
std::expected<bool, std::string> forget_shared_session(std::string_view origin = SIGNIN_ORIGIN);

}  // namespace korvi::shared_signin
