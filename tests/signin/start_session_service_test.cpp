/*
 * Checks what start_shared_session makes of a stored record: it trades the refresh token for a new
 * pair, stores the rotated record, asks for a ticket with the new access token and answers a
 * hand-off address on the platform. When a step fails, the answer is the plain start address and
 * the log names the reason, so the app can still open. The tests set up the vault, the marker file
 * and the server replies, then compare the address, the log line, the requests made and what is
 * left in the vault. The last seen marker is shared by the whole process, so the fixture resets it
 * before and after each test.
 */
#include "signin/start_session.hpp"

#include <gtest/gtest.h>

#include "shared_signin/lock.hpp"
#include "shared_signin/record.hpp"
#include "shared_signin/url.hpp"
#include "shared_signin/vault.hpp"
#include "signin/last_sign_out.hpp"
#include "sso_test_server.hpp"
#include "support.hpp"

namespace korvi::signin {
namespace {

namespace ss = shared_signin;
using korvi::testing::CannedReply;
using korvi::testing::CapturedStderr;
using korvi::testing::LockHolder;
using korvi::testing::ScopedEnv;
using korvi::testing::SsoTestServer;
using korvi::testing::TempDir;

// Holds a query, an escape that is already encoded and a fragment, so the hand-off test can show
// that all of them survive being packed into a single query parameter.
const std::string kStart = "https://www.korvi.ir/app/lantel/settings?tab=a%20b#top";
const std::string kStoredRefresh = "stored-refresh-0123456789";
const std::string kRotatedRefresh = "rotated-refresh-0123456789";
const std::string kAccess = "access-from-refresh-0123";
const std::string kTicket = "ticket-from-platform-0123";
const std::string kUser = "user-5150";

std::optional<ss::SharedRecord> stored() {
    auto loaded = ss::load_shared_record(ss::vault_identity());
    EXPECT_TRUE(loaded.has_value());
    return loaded ? *loaded : std::nullopt;
}

// The access token is fixed and the refresh token is a parameter, so a case can supply one that
// breaks the record rules while the rest of the reply stays valid.
std::string refresh_body(const std::string& refresh) {
    return R"({"token":")" + kAccess + R"(","refreshToken":")" + refresh + R"("})";
}

// The server starts without scripted replies here, so each test sets those it needs, and tests
// that expect no call can check that nothing was seen.
class StartSharedSession : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.valid());
        ASSERT_TRUE(ss::vault_delete(ss::vault_identity()).has_value());
        store_last_sign_out_seen(0);
    }
    void TearDown() override { store_last_sign_out_seen(0); }
    void store_record() {
        // The timestamp 5 is far below any real clock value, so a rewritten record can be told
        // from the original by its updated_at.
        ss::SharedRecord record{1, kUser, kStoredRefresh, 5};
        ASSERT_TRUE(ss::vault_store(ss::vault_identity(), ss::shared_record_to_json(record)));
    }
    // Runs the hand-off; answers the load address and checks that exactly `line` was
    // logged, with no secret in it, and that the lock is not left behind.
    std::string run(const std::string& line) {
        CapturedStderr log;
        std::string address = start_shared_session(kStart, server.origin());
        std::string lines = log.finish();
        // Equality with one complete line also rules out extra lines. The search for secrets below
        // then guards against an expected line that itself contains one.
        EXPECT_EQ(lines, "[korvi-signin] " + line + "\n");
        for (const std::string& secret : {kStoredRefresh, kRotatedRefresh, kAccess, kTicket, kUser})
            EXPECT_EQ(lines.find(secret), std::string::npos) << secret;
        // A lock file left behind after the call would point to a lock that was not given up,
        // which could make the next sign-in step busy.
        EXPECT_FALSE(std::filesystem::exists(dir / "device.lock"));
        return address;
    }

    SsoTestServer server;
    TempDir temp;
    std::filesystem::path dir = temp / "signin";
    ScopedEnv dir_env{"KORVI_SIGNIN_DIR", dir.string()};
    ScopedEnv switch_env{"KORVI_SHARED_SIGNIN", std::nullopt};
};

// The full path with each step succeeding. The vault must end up with the rotated refresh token,
// since the one that was sent has been exchanged.
TEST_F(StartSharedSession, HandsTheStoredSessionOverWithARotatedRecord) {
    store_record();
    server.reply("/api/auth/refresh", 200, refresh_body(kRotatedRefresh));
    server.reply("/api/sso/ticket", 200, R"({"ticket":")" + kTicket + R"("})");

    std::string address = run("start: shared session \u2192 ticket hand-off");
    // The origin of the start address is dropped and the rest is encoded once more: "/" becomes
    // %2F, "?" becomes %3F, and the existing %20 becomes %2520, so that one decoding gives back
    // the original %20.
    EXPECT_EQ(address, server.origin() + "/api/sso/session?ticket=" + kTicket +
                           "&next=%2Fapp%2Flantel%2Fsettings%3Ftab%3Da%2520b%23top");

    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/api/auth/refresh");
    EXPECT_EQ(seen[0].body, R"({"refreshToken":")" + kStoredRefresh + R"("})");
    EXPECT_EQ(seen[1].path, "/api/sso/ticket");
    // The bearer is the access token from the refresh reply, which ties the second request to the
    // result of the first.
    EXPECT_EQ(seen[1].authorization, "Bearer " + kAccess);

    auto record = stored();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->user_id, kUser);
    EXPECT_EQ(record->refresh_token, kRotatedRefresh);
    EXPECT_GT(record->updated_at, 5);
}

// A refusal (401 or 403) at either step deletes the record, because the platform no longer accepts
// the session. Trouble that may pass, such as a 500 or an unusable body, keeps it for the next
// start. If the refresh had already succeeded, what is kept is the rotated record, so it must be
// stored before the ticket is requested.
TEST_F(StartSharedSession, EachFailureLogsItsWordOpensTheStartAddressAndLeavesTheVaultAsSaid) {
    // The expected state of the vault after the call. Deleted means that no record is there, which
    // also fits the case that started without one.
    enum class After { Unchanged, Rotated, Deleted };
    struct Case {
        std::string name;
        bool record;
        std::optional<CannedReply> refresh;  // none: the call must not be made
        // As with refresh, no value means that this call must not be made.
        std::optional<CannedReply> ticket;
        std::string word;
        std::string detail;  // only in the log line
        After after;
    };
    // Shared by the ticket cases, which need a refresh that succeeds before their own failure can
    // occur.
    const CannedReply ok_refresh{200, refresh_body(kRotatedRefresh)};
    const Case cases[] = {
        {"no record, no call", false, std::nullopt, std::nullopt, "no-record", "", After::Deleted},
        {"refresh 401 deletes the record", true, CannedReply{401, "{}"}, std::nullopt, "refused",
         "HTTP status 401", After::Deleted},
        {"refresh 403 deletes the record", true, CannedReply{403, "{}"}, std::nullopt, "refused",
         "HTTP status 403", After::Deleted},
        {"refresh 500 keeps it", true, CannedReply{500, "{}"}, std::nullopt, "offline",
         "HTTP status 500", After::Unchanged},
        {"refresh body not JSON", true, CannedReply{200, "nope"}, std::nullopt, "offline",
         "body is not JSON", After::Unchanged},
        {"refresh without refreshToken", true, CannedReply{200, R"({"token":"x"})"}, std::nullopt,
         "offline", "reply lacks token or refreshToken", After::Unchanged},
        {"10-character refresh token breaks the record rules", true,
         CannedReply{200, refresh_body("0123456789")}, std::nullopt, "no-vault",
         "the refreshed session breaks the record rules", After::Unchanged},
        {"ticket 403 deletes the rotated record", true, ok_refresh, CannedReply{403, "{}"},
         "refused", "HTTP status 403", After::Deleted},
        {"ticket 500 keeps the rotated record", true, ok_refresh, CannedReply{500, "{}"}, "offline",
         "HTTP status 500", After::Rotated},
        {"ticket too short", true, ok_refresh, CannedReply{200, R"({"ticket":"short"})"}, "offline",
         "no ticket of 16 or more bytes", After::Rotated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ss::vault_delete(ss::vault_identity()).has_value());
        if (c.record) store_record();
        SsoTestServer per_case;
        ASSERT_TRUE(per_case.valid());
        if (c.refresh) per_case.reply("/api/auth/refresh", *c.refresh);
        if (c.ticket) per_case.reply("/api/sso/ticket", *c.ticket);

        CapturedStderr log;
        std::string address = start_shared_session(kStart, per_case.origin());
        std::string lines = log.finish();
        EXPECT_EQ(address, kStart);
        // The detail gets brackets of its own after the word, so the first case logs "own sign-in
        // (no-record)" and the second "own sign-in (refused) (HTTP status 401)".
        const std::string detail = c.detail.empty() ? "" : " (" + c.detail + ")";
        EXPECT_EQ(lines, "[korvi-signin] start: own sign-in (" + c.word + ")" + detail + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "device.lock"));

        // The scripted replies double as the list of expected requests: a case with only a refresh
        // reply expects exactly one path, so going on to the ticket after a failed refresh would
        // show up here.
        std::vector<std::string> expected_paths;
        if (c.refresh) expected_paths.push_back("/api/auth/refresh");
        if (c.ticket) expected_paths.push_back("/api/sso/ticket");
        EXPECT_EQ(per_case.seen_paths(), expected_paths);

        auto record = stored();
        switch (c.after) {
            case After::Deleted:
                EXPECT_FALSE(record.has_value());
                break;
            case After::Unchanged:
                ASSERT_TRUE(record.has_value());
                EXPECT_EQ(record->refresh_token, kStoredRefresh);
                // The token alone would not reveal a record that was written again with the same
                // contents; the untouched timestamp does.
                EXPECT_EQ(record->updated_at, 5);
                break;
            case After::Rotated:
                ASSERT_TRUE(record.has_value());
                EXPECT_EQ(record->refresh_token, kRotatedRefresh);
                break;
        }
    }
}

// The version is wrong although the refresh token is a usable one. The record is rejected before
// any request, so that token is never sent.
TEST_F(StartSharedSession, ARecordTheRulesRejectCountsAsNoRecord) {
    ASSERT_TRUE(ss::vault_store(ss::vault_identity(), R"({"v":2,"user_id":"u","refresh_token":")" +
                                                          kStoredRefresh + R"(","updated_at":1})"));
    EXPECT_EQ(run("start: own sign-in (no-record)"), kStart);
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(StartSharedSession, UnreachablePlatformIsOffline) {
    store_record();
    // Nothing listens on port 1 in the test's own network namespace.
    std::string origin = "https://127.0.0.1:1";
    CapturedStderr log;
    // Called directly because run uses the fixture's server, which does answer. A connection that
    // fails counts as offline, so the stored record is kept.
    EXPECT_EQ(start_shared_session(kStart, origin), kStart);
    EXPECT_EQ(log.finish(),
              "[korvi-signin] start: own sign-in (offline) (Couldn't connect to server)\n");
    EXPECT_EQ(stored()->refresh_token, kStoredRefresh);
}

// Seeding the last seen marker must not depend on getting the lock. Otherwise the watcher would
// take a sign-out from before this start for a new one and sign the window out again.
TEST_F(StartSharedSession, BusyLockIsAnOwnSignInButTheMarkerIsSeededAllTheSame) {
    store_record();
    std::filesystem::create_directories(dir);
    korvi::testing::write_file(dir / "signed-out-at", "1234567");
    LockHolder holder(dir);
    ASSERT_TRUE(holder.held());
    CapturedStderr log;
    // Not called through run, whose check for a leftover lock file does not suit a lock that the
    // test itself still holds.
    EXPECT_EQ(start_shared_session(kStart, server.origin()), kStart);
    EXPECT_EQ(log.finish(), "[korvi-signin] start: own sign-in (busy)\n");
    EXPECT_EQ(last_sign_out_seen(), 1234567);
    EXPECT_TRUE(server.seen().empty());
    EXPECT_EQ(stored()->refresh_token, kStoredRefresh);
    holder.release();
}

// The marker goes from 99 to -3, which shows that seeding copies the file's value as it is, even
// when that value is lower or negative, and does not keep the larger of the two.
TEST_F(StartSharedSession, SeedsTheLastSeenMarkerWhateverTheOutcome) {
    std::filesystem::create_directories(dir);
    korvi::testing::write_file(dir / "signed-out-at", "-3");
    store_last_sign_out_seen(99);
    EXPECT_EQ(run("start: own sign-in (no-record)"), kStart);
    EXPECT_EQ(last_sign_out_seen(), -3);
}

TEST_F(StartSharedSession, OffTouchesNothing) {
    store_record();
    store_last_sign_out_seen(0);
    // The spaces and line break around the 0 are deliberate: the value is trimmed before it is
    // compared, so this still means off.
    ScopedEnv off{"KORVI_SHARED_SIGNIN", " 0\n"};
    EXPECT_EQ(run("start: off"), kStart);
    EXPECT_FALSE(std::filesystem::exists(dir)) << "no sign-in directory is made";
    EXPECT_EQ(last_sign_out_seen(), 0);
    EXPECT_TRUE(server.seen().empty());
    EXPECT_EQ(stored()->refresh_token, kStoredRefresh);
}

// A path that begins with two slashes is read by browsers as another host. Passed on unchanged,
// "//evil.test/x" would send the signed-in user away from the site after the hand-off.
TEST_F(StartSharedSession, NextPathIsAlwaysSameSite) {
    store_record();
    server.reply("/api/auth/refresh", 200, refresh_body(kRotatedRefresh));
    server.reply("/api/sso/ticket", 200, R"({"ticket":")" + kTicket + R"("})");
    CapturedStderr log;
    // A start address whose path would read as scheme-relative gets exactly one "/".
    std::string address =
        start_shared_session("https://www.korvi.ir//evil.test/x", server.origin());
    log.finish();
    EXPECT_EQ(address, ss::session_handoff_url(
                           kTicket, ss::same_site_path("https://www.korvi.ir//evil.test/x"),
                           server.origin()));
    // The comparison above builds its expected value with same_site_path itself, so it could not
    // notice a mistake in that function. This check stands on its own: two leading slashes would
    // be encoded as %2F%2F.
    EXPECT_EQ(address.find("next=%2F%2F"), std::string::npos) << address;
}

}  // namespace
}  // namespace korvi::signin
