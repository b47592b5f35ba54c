/*
 * Covers what the sign-in operations decide without a server or keyring: whether the feature is
 * on, which word and log line an error becomes, which credentials are turned away before the lock,
 * and what a broken worker answers. Environment variables are set through scoped objects and
 * directories are temporary, so the cases do not affect each other.
 */
#include "shared_signin/operations.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support.hpp"

namespace korvi::shared_signin {
namespace {

using testing::CapturedStderr;
using testing::ScopedEnv;
using testing::TempDir;

TEST(SharedSigninSwitch, OffOnlyForATrimmedZero) {
    struct Case {
        std::optional<std::string> value;
        bool enabled;
    };
    const Case cases[] = {
        {std::nullopt, true},
        {"0", false},
        {" 0 ", false},
        {"\t0\n", false},
        {"\u30000\u00a0", false},
        {"00", true},
        {"false", true},
        {"off", true},
        {"", true},
        {"1", true},
        {"0\xff", true},
        {"\xff", true},
    };
    for (const auto& c : cases) {
        ScopedEnv env("KORVI_SHARED_SIGNIN", c.value);
        EXPECT_EQ(shared_signin_enabled(), c.enabled) << c.value.value_or("(unset)");
    }
}

// The word stays the same whatever went wrong underneath; only the log line tells more.
TEST(SigninError, WordsOfEveryKindAndTheDetailOnlyInTheLogLine) {
    struct Case {
        SigninError error;
        std::string word;
        std::string line;
    };
    // Details appear in brackets, and without one the brackets go too, as for busy and the bare
    // BadReply. Kind::Other works differently: its text is the word itself, not a detail.
    const Case cases[] = {
        {SigninError::busy(), "busy", "mint: busy"},
        {SigninError::no_vault("Cannot autolaunch D-Bus"), "no-vault",
         "mint: no-vault (Cannot autolaunch D-Bus)"},
        {SigninError::from(NetError(NetError::Refused, "HTTP status 401")), "refused",
         "mint: refused (HTTP status 401)"},
        {SigninError::from(NetError(NetError::Unavailable, "Couldn't connect to server")),
         "unavailable", "mint: unavailable (Couldn't connect to server)"},
        {SigninError::from(NetError::BadReply), "bad-reply", "mint: bad-reply"},
        {{SigninError::Kind::Other, "bad-token"}, "bad-token", "mint: bad-token"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(signin_error_word(c.error), c.word);
        // The line is compared without the "[korvi-signin] " prefix and the line feed that the
        // operations print around it.
        EXPECT_EQ(signin_failure_line("mint", c.error), c.line);
    }
}

TEST(SigninWorkers, BlankCredentialsFailBeforeTheLock) {
    struct Case {
        const char* verb;
        std::function<std::expected<bool, std::string>(const std::filesystem::path&)> run;
        const char* word;
    };
    // U+3000 counts as blank here as well. No origin is passed, because these calls must end
    // before anything is sent.
    const Case cases[] = {
        {"mint", [](const auto& dir) { return mint_shared_session(dir, " \t\u3000\n"); },
         "bad-token"},
        {"mint", [](const auto& dir) { return mint_shared_session(dir, ""); }, "bad-token"},
        {"adopt", [](const auto& dir) { return adopt_shared_session(dir, "  "); }, "bad-ticket"},
    };
    for (const auto& c : cases) {
        // A new directory for each case, so the final check cannot be met or spoilt by an earlier
        // one.
        TempDir temp;
        auto dir = temp / "signin";
        CapturedStderr log;
        auto answer = c.run(dir);
        std::string lines = log.finish();
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), c.word);
        EXPECT_EQ(lines, std::string("[korvi-signin] ") + c.verb + ": " + c.word + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir)) << "no lock was taken";
    }
}

TEST(SigninWorkers, JoinFailureAnswersWorker) {
    // The exception must not reach the caller. Its text is dropped and the fixed word "worker" is
    // answered.
    auto failed = run_signin_worker(
        []() -> std::expected<bool, std::string> { throw std::runtime_error("worker broke"); });
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "worker");

    // Finished work passes through unchanged, both a false answer and an error word.
    EXPECT_EQ(run_signin_worker([] { return std::expected<bool, std::string>(false); }), false);
    EXPECT_EQ(run_signin_worker([] {
                  return std::expected<bool, std::string>(std::unexpected("busy"));
              }).error(),
              "busy");
}

TEST(SigninWorkers, ForgetDoesNothingWhileSharedSigninIsOff) {
    TempDir temp;
    ScopedEnv off("KORVI_SHARED_SIGNIN", " 0 ");
    ScopedEnv dir("KORVI_SIGNIN_DIR", (temp / "signin").string());
    CapturedStderr log;
    // The answer is the same false as for a missing record, but that case logs a line and writes a
    // marker, while this one leaves no trace.
    auto answer = forget_shared_session();
    EXPECT_EQ(log.finish(), "");
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(std::filesystem::exists(temp / "signin"));
}

}  // namespace
}  // namespace korvi::shared_signin
