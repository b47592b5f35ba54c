/*
 * Runs the sign-in operations end to end: a loopback HTTPS server gives scripted replies, the
 * shared record lives in a real keyring entry, and the lock and sign-out marker live in a
 * temporary directory. A typical test stores a record, scripts replies, runs an operation, and
 * then compares the answer, the exact standard error text, the entry and the requests the server
 * saw. The keyring outlives the fixture, so SetUp clears the entry before a test body runs.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "keyring_items.hpp"
#include "shared_signin/dir.hpp"
#include "shared_signin/marker.hpp"
#include "shared_signin/operations.hpp"
#include "sso_test_server.hpp"
#include "support.hpp"

namespace korvi::shared_signin {
namespace {

using namespace std::chrono_literals;
using testing::CapturedStderr;
using testing::LockHolder;
using testing::ScopedEnv;
using testing::SsoTestServer;
using testing::TempDir;

// 23 bytes, above the 16-byte minimum for a minted ticket. kRefresh has 24 bytes, within the 16 to
// 4096 allowed in a record, so neither constant causes a failure by itself.
const std::string kTicket = "ticket-0123456789abcdef";
const std::string kRefresh = "refresh-0123456789abcdef";

// Folds two layers into one: a failed keyring read is reported as a test failure here and then
// returned as nullopt, while a missing record is a plain nullopt. EXPECT is used because ASSERT
// cannot return from a function that yields a value.
std::optional<SharedRecord> stored() {
    auto loaded = load_shared_record(vault_identity());
    EXPECT_TRUE(loaded.has_value());
    return loaded ? *loaded : std::nullopt;
}

// Writes straight to the vault, past the lock and the operations, so a test can set its starting
// state without log lines or requests.
void store(const SharedRecord& record) {
    ASSERT_TRUE(vault_store(vault_identity(), shared_record_to_json(record)).has_value());
}

// Joins the text without JSON escaping, so the arguments must hold no quotes or backslashes.
std::string session_reply(const std::string& user_id, const std::string& refresh) {
    return R"({"user":{"id":")" + user_id + R"("},"token":"access-from-session","refreshToken":")" +
           refresh + R"("})";
}

class SigninOperations : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a dead
    // server or with a record left by an earlier test.
    void SetUp() override {
        ASSERT_TRUE(server.valid());
        ASSERT_TRUE(vault_delete(vault_identity()).has_value());
    }
    // Nothing holds the lock once an operation has answered.
    void expect_lock_released() { EXPECT_FALSE(std::filesystem::exists(dir / "device.lock")); }

    SsoTestServer server;
    TempDir temp;
    // Must be declared after temp, which its initialiser reads. The directory itself is not
    // created here; tests rely on that to see whether an operation got as far as the lock.
    std::filesystem::path dir = temp / "signin";
    // A valid record whose values differ from those in the canned sessions, so an overwrite shows
    // in any field. The 7 is updated_at and reveals even a rewrite with the same user and token.
    SharedRecord previous{1, "earlier-user", "earlier-refresh-token", 7};
};

TEST_F(SigninOperations, MintStoresTheClientSessionAndLogsNoSecret) {
    store(previous);
    server.reply("/api/sso/ticket", 200, R"({"ticket":")" + kTicket + R"("})");
    server.reply("/api/sso/client-session", 200, session_reply("user-42", kRefresh));
    // The capture starts after the setup and is compared whole, so any extra line, such as one
    // showing a token, fails the test.
    CapturedStderr log;
    auto answer = mint_shared_session(dir, "page-access-token", server.origin());
    std::string lines = log.finish();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(lines, "[korvi-signin] mint: shared record written\n");
    auto record = stored();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->user_id, "user-42");
    EXPECT_EQ(record->refresh_token, kRefresh);
    expect_lock_released();

    // The order matters: the page token buys a ticket in the first request, and the ticket from
    // that reply is the body of the second.
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/api/sso/ticket");
    EXPECT_EQ(seen[0].authorization, "Bearer page-access-token");
    EXPECT_EQ(seen[1].path, "/api/sso/client-session");
    EXPECT_EQ(seen[1].body, R"({"ticket":")" + kTicket + R"("})");
}

TEST_F(SigninOperations, AdoptTurnsTheGivenTicketIntoTheSharedSession) {
    server.reply("/api/sso/client-session", 200, session_reply("user-7", kRefresh));
    CapturedStderr log;
    // The ticket has 13 bytes with its blanks, so the 16-byte minimum for minted tickets does not
    // apply to adopted ones.
    auto answer = adopt_shared_session(dir, " page ticket ", server.origin());
    EXPECT_EQ(log.finish(), "[korvi-signin] adopt: shared record written\n");
    EXPECT_EQ(answer, true);
    EXPECT_EQ(server.seen_paths(), std::vector<std::string>{"/api/sso/client-session"});
    EXPECT_EQ(server.seen()[0].body, R"({"ticket":" page ticket "})");  // sent untrimmed
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->user_id, "user-7");
    expect_lock_released();
}

TEST_F(SigninOperations, FailedMintLeavesTheStoredRecordAlone) {
    struct Case {
        int ticket_status;
        std::string ticket_body;
        int session_status;
        std::string session_body;
        std::string word;
        std::string detail;  // only in the log line
    };
    const std::string ticket = R"({"ticket":")" + kTicket + R"("})";
    // 401 and 403 give "refused", other failing statuses "unavailable", and a 200 with an unusable
    // body "bad-reply". A readable session that breaks the record rules gives "no-vault":
    // "ten-chars!" has 10 of the 16 characters needed, and "bad.user" holds a dot. Rows that fail
    // at the ticket keep a good session reply, so only the first step can be the cause.
    const Case cases[] = {
        {403, ticket, 200, session_reply("u", kRefresh), "refused", "HTTP status 403"},
        {401, "", 200, session_reply("u", kRefresh), "refused", "HTTP status 401"},
        {500, ticket, 200, session_reply("u", kRefresh), "unavailable", "HTTP status 500"},
        {200, R"({"ticket":"short"})", 200, session_reply("u", kRefresh), "bad-reply",
         "no ticket of 16 or more bytes"},
        {200, ticket, 401, "", "refused", "HTTP status 401"},
        {200, ticket, 404, "", "unavailable", "HTTP status 404"},
        {200, ticket, 200, "{", "bad-reply", "body is not JSON"},
        {200, ticket, 200, R"({"user":{},"token":"t","refreshToken":"r"})", "bad-reply",
         "reply lacks user.id, token or refreshToken"},
        {200, ticket, 200, session_reply("u", "ten-chars!"), "no-vault",
         "the session breaks the record rules"},
        {200, ticket, 200, session_reply("bad.user", kRefresh), "no-vault",
         "the session breaks the record rules"},
    };
    for (const auto& c : cases) {
        // Stored afresh for each row, so a row that damaged the record cannot affect the next one.
        store(previous);
        server.reply("/api/sso/ticket", c.ticket_status, c.ticket_body);
        server.reply("/api/sso/client-session", c.session_status, c.session_body);
        CapturedStderr log;
        auto answer = mint_shared_session(dir, "page-access-token", server.origin());
        EXPECT_EQ(log.finish(), "[korvi-signin] mint: " + c.word + " (" + c.detail + ")\n");
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), c.word);
        EXPECT_EQ(stored(), previous) << c.word;
        expect_lock_released();
    }
}

TEST_F(SigninOperations, UnsendableTokenTakesTheLockButSendsNothing) {
    CapturedStderr log;
    // The line feed does not make the token blank, so it passes the check made before the lock and
    // is stopped only when the header is built.
    auto answer = mint_shared_session(dir, "token-with-line-feed\n", server.origin());
    EXPECT_EQ(log.finish(),
              "[korvi-signin] mint: unavailable (the Authorization header's value cannot be "
              "sent)\n");
    EXPECT_EQ(answer.error(), "unavailable");
    // The fixture never creates this directory, so its presence shows that the operation reached
    // the lock.
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    expect_lock_released();
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(SigninOperations, BusyWhileAnotherApplicationHoldsTheLock) {
    LockHolder holder(dir);
    ASSERT_TRUE(holder.held());
    server.reply("/api/sso/ticket", 200, R"({"ticket":")" + kTicket + R"("})");
    auto start = std::chrono::steady_clock::now();
    CapturedStderr log;
    auto minted = mint_shared_session(dir, "page-access-token", server.origin());
    auto forgot = forget_shared_session_worker(dir, server.origin());
    EXPECT_EQ(log.finish(), "[korvi-signin] mint: busy\n[korvi-signin] forget: busy\n");
    // The two operations wait one after the other, so 6 s in total means an average of at least 3
    // s before giving up.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 6s);
    EXPECT_EQ(minted.error(), "busy");
    EXPECT_EQ(forgot.error(), "busy");
    EXPECT_TRUE(server.seen().empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "device.lock")) << "the holder's file stays";
}

TEST_F(SigninOperations, SignOutEverywhereRevokesDeletesAndMarks) {
    store(SharedRecord{1, "user-1", kRefresh, 1});
    std::filesystem::create_directories(dir);
    // An old marker, so the check below proves that it was replaced and not just found.
    testing::write_file(dir / "signed-out-at", "100\n");
    CapturedStderr log;
    auto answer = forget_shared_session_worker(dir, server.origin());
    // No reply is scripted for the logout path, so the server answers 404. The record is removed
    // and the answer is true all the same.
    EXPECT_EQ(log.finish(), "[korvi-signin] forget: record removed\n");
    EXPECT_EQ(answer, true);
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_GT(read_signed_out_at(dir), 100);
    ASSERT_EQ(server.seen_paths(), std::vector<std::string>{"/api/auth/logout"});
    EXPECT_EQ(server.seen()[0].body, R"({"everywhere":true,"refreshToken":")" + kRefresh + R"("})");
    expect_lock_released();

    // No record: no call, but a new marker all the same.
    auto marked = read_signed_out_at(dir);
    CapturedStderr second_log;
    EXPECT_EQ(forget_shared_session_worker(dir, server.origin()), false);
    EXPECT_EQ(second_log.finish(), "[korvi-signin] forget: no record\n");
    EXPECT_GT(read_signed_out_at(dir), marked);
    // Still the one request from the first sign-out: without a record there is no token to revoke.
    EXPECT_EQ(server.seen().size(), 1u);
}

TEST_F(SigninOperations, SignOutGoesOnWhenThePlatformCannotBeReached) {
    store(SharedRecord{1, "user-1", kRefresh, 1});
    server.reply("/api/auth/logout", 500, "");
    auto context = make_signin_context(dir, server.origin());
    EXPECT_EQ(sign_out_everywhere(context), true);
    EXPECT_EQ(stored(), std::nullopt);

    store(SharedRecord{1, "user-1", kRefresh, 1});
    // Port 1 on loopback stands for a platform that accepts no connection, where the first half
    // had one that answers 500.
    auto unreachable = make_signin_context(dir, "https://127.0.0.1:1");
    auto before = read_signed_out_at(dir);
    EXPECT_EQ(sign_out_everywhere(unreachable), true);
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_GT(read_signed_out_at(dir), before);
}

TEST_F(SigninOperations, EntryBreakingTheRulesIsDeletedWithoutARevocation) {
    // The entry is readable JSON, but its version is 2 and only 1 is valid. It therefore counts as
    // no record: the answer is false and its token is not sent, yet the item is deleted and the
    // marker written.
    ASSERT_TRUE(
        vault_store(vault_identity(), R"({"v":2,"user_id":"u","refresh_token":"abcdefghijklmnop"})")
            .has_value());
    auto context = make_signin_context(dir, server.origin());
    EXPECT_EQ(sign_out_everywhere(context), false);
    EXPECT_TRUE(server.seen().empty());
    EXPECT_EQ(testing::entry_item_count(), 0u);
    EXPECT_GT(read_signed_out_at(dir), 0);
}

// The keyring's own failure text reaches the log line; the answer is the word alone.
TEST_F(SigninOperations, KeyringFailureLogsItsDetailAndAnswersTheWord) {
    const std::string record = R"({"v":1,"user_id":"a","refresh_token":"abcdefghijklmnop"})";
    // The two items differ only in the extra "application" attribute, so both match the entry and
    // the vault cannot pick one.
    ASSERT_TRUE(testing::store_as_other_client(record, {"application", "one"}));
    ASSERT_TRUE(testing::store_as_other_client(record, {"application", "two"}));
    CapturedStderr log;
    auto forgot = forget_shared_session_worker(dir, server.origin());
    // With no reply scripted, the 404 ends this call before the vault matters. Once the session
    // reply is set, the same call gets as far as the keyring and fails there.
    auto unanswered = adopt_shared_session(dir, kTicket, server.origin());
    server.reply("/api/sso/client-session", 200, session_reply("user-1", kRefresh));
    auto adopted = adopt_shared_session(dir, kTicket, server.origin());
    EXPECT_EQ(log.finish(),
              "[korvi-signin] forget: no-vault (several keyring items match the entry)\n"
              "[korvi-signin] adopt: unavailable (HTTP status 404)\n"
              "[korvi-signin] adopt: no-vault (several keyring items match the entry)\n");
    EXPECT_EQ(forgot.error(), "no-vault");
    EXPECT_EQ(unanswered.error(), "unavailable");
    EXPECT_EQ(adopted.error(), "no-vault");
    EXPECT_EQ(testing::entry_item_count(), 2u);
    // Matches on the service attribute alone, which covers both items, so they do not reach later
    // tests.
    EXPECT_EQ(testing::run_program("/usr/bin/secret-tool",
                                   {"secret-tool", "clear", "service", "ir.korvi.desktop.signin"})
                  .exit_code,
              0);
}

TEST_F(SigninOperations, ForgetRunsOnTheBlockingPoolForTheSigninDirectory) {
    // Unset means enabled. Clearing the variable also keeps a value from the caller's environment
    // from switching the feature off here.
    ScopedEnv on("KORVI_SHARED_SIGNIN", std::nullopt);
    ScopedEnv where("KORVI_SIGNIN_DIR", dir.string());
    store(SharedRecord{1, "user-1", kRefresh, 1});
    CapturedStderr log;
    // The directory is not passed in but comes from KORVI_SIGNIN_DIR. The second call finds the
    // record gone and answers false, which is a success and not an error.
    EXPECT_EQ(forget_shared_session(server.origin()), true);
    EXPECT_EQ(forget_shared_session(server.origin()), false);
    EXPECT_EQ(log.finish(),
              "[korvi-signin] forget: record removed\n[korvi-signin] forget: no record\n");
    EXPECT_GT(read_signed_out_at(dir), 0);
}

}  // namespace
}  // namespace korvi::shared_signin
