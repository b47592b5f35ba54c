#include "shared_signin/signin_modes.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "shared_signin/dir.hpp"
#include "shared_signin/operations.hpp"
#include "shared_signin/vault.hpp"

namespace korvi::shared_signin {
namespace {

// The whole line in as few writes as the stream takes.
void write_line(int fd, std::string line) {
    line.push_back('\n');
    std::string_view left = line;
    while (!left.empty()) {
        ssize_t written = ::write(fd, left.data(), left.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        left.remove_prefix(static_cast<std::size_t>(written));
    }
}

int run_state_mode() {
    bool signed_in = false;
    {
        auto context = make_signin_context(shared_signin_dir());
        auto record = load_shared_record(context.identity);
        signed_in = record && record->has_value();  // a failed load reads as signed out
    }
    write_line(STDOUT_FILENO,
               std::string("shared sign-in: ") + (signed_in ? "signed in" : "signed out"));
    return 0;
}

int run_sign_out_mode() {
    std::expected<bool, SigninError> outcome;
    {
        auto context = make_signin_context(shared_signin_dir());
        outcome = sign_out_everywhere(context);
    }
    if (!outcome) {
        write_line(STDERR_FILENO,
                   "shared sign-in: sign-out failed (" + signin_error_word(outcome.error()) + ")");
        return 2;
    }
    write_line(STDOUT_FILENO, std::string("shared sign-in: signed out (") +
                                  (*outcome ? "record removed" : "no record") + ")");
    return 0;
}

}  // namespace

std::optional<int> run_signin_command_line_mode(std::span<const std::string> args) {
    auto given = [&](std::string_view flag) {
        return std::any_of(args.begin(), args.end(),
                           [&](const std::string& arg) { return arg == flag; });
    };
    bool sign_out = given("--korvi-signout");
    if (given("--korvi-signin-state")) return run_state_mode();
    if (sign_out) return run_sign_out_mode();
    return std::nullopt;
}

}  // namespace korvi::shared_signin
