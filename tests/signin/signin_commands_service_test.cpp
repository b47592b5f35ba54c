/*
 * Calls the sign-in commands directly against a local test server, a recording window and a
 * temporary sign-in directory. Each command first puts the calling frame's origin to an own-page
 * test, except signin_forget, which takes no window and no frame. The tests then follow the
 * effects through the places the commands share: the vault record, the signed-out marker on disk,
 * the last marker this process has seen, and the log. Mint and share fill the vault through the
 * server, while the forget commands empty it and write a newer marker. The watcher's check
 * compares that marker with the last one seen, so signin_forget_here has to store its own marker
 * as seen or its window would be signed out twice.
 */
#include "signin/signin_commands.hpp"

#include <gtest/gtest.h>

#include "korvi/build_settings.hpp"
#include "shared_signin/lock.hpp"
#include "shared_signin/marker.hpp"
#include "shared_signin/record.hpp"
#include "shared_signin/vault.hpp"
#include "signin/last_sign_out.hpp"
#include "signin/sign_out_watch.hpp"
#include "sso_test_server.hpp"
#include "support.hpp"
#include "test_window.hpp"

namespace korvi::signin {
namespace {

namespace ss = shared_signin;
using korvi::testing::CapturedStderr;
using korvi::testing::LockHolder;
using korvi::testing::ScopedEnv;
using korvi::testing::SsoTestServer;
using korvi::testing::TempDir;
using testing::TestWindow;

const std::string kTicket = "ticket-0123456789abcdef";
const std::string kRefresh = "refresh-0123456789abcdef";
const std::string kAccess = "page-access-token-0123";
const std::string kUser = "user-8086";
const std::string kStartUrl(build::kStartUrl);

// The calling frame's origin the commands hand to the own-page test.
constexpr std::string_view kFrame = "https://www.korvi.ir";

// Comparing with kFrame, not just answering yes, also proves that a command passes the frame
// origin through unchanged: any other string would turn its answer into "failure no".
bool own_page_yes(fw::Window&, std::string_view frame_origin) {
    return frame_origin == kFrame;
}
bool own_page_no(fw::Window&, std::string_view) {
    return false;
}

// Two levels of absence are kept apart here. A vault that cannot be read fails the test at once,
// while a vault without a record gives nullopt, which callers may expect.
std::optional<ss::SharedRecord> stored() {
    auto loaded = ss::load_shared_record(ss::vault_identity());
    EXPECT_TRUE(loaded.has_value());
    return loaded ? *loaded : std::nullopt;
}

// Puts both outcomes into one string so that a single comparison covers them. A success carrying
// the JSON false reads "false", and an error "busy" reads "failure busy", so a refusal cannot pass
// for a negative answer.
std::string text_of(const fw::CommandResult& result) {
    return result ? result->json : "failure " + result.error();
}

// Gives each test an empty vault, a last seen marker of 0 and a server that accepts every step of
// a sign-in. The sign-in directory is named but not created, so tests can prove that a command
// made no files.
class SigninCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.valid());
        // TearDown leaves the vault as it is, so a record stored by an earlier test has to be
        // removed here.
        ASSERT_TRUE(ss::vault_delete(ss::vault_identity()).has_value());
        store_last_sign_out_seen(0);
        server.reply("/api/sso/ticket", 200, R"({"ticket":")" + kTicket + R"("})");
        server.reply("/api/sso/client-session", 200,
                     R"({"user":{"id":")" + kUser + R"("},"token":"t","refreshToken":")" +
                         kRefresh + R"("})");
        server.reply("/api/auth/logout", 200, "{}");
    }
    void TearDown() override { store_last_sign_out_seen(0); }
    // Writes raw JSON straight to the vault, bypassing the commands, so that a version the record
    // rules reject can be stored as well. std::to_string widens v to int, so 2 is written as the
    // digit 2 and not as a character code.
    void store_record(std::uint8_t v = 1) {
        std::string json = R"({"v":)" + std::to_string(v) + R"(,"user_id":")" + kUser +
                           R"(","refresh_token":")" + kRefresh + R"(","updated_at":3})";
        ASSERT_TRUE(ss::vault_store(ss::vault_identity(), json));
    }
    void switch_off() { off.emplace("KORVI_SHARED_SIGNIN", "0"); }

    // The order of these members matters. dir is built from temp, and dir_env from dir, and all
    // are in place before SetUp runs. Destruction goes the other way, so the environment overrides
    // end before the folder is removed.
    SsoTestServer server;
    TempDir temp;
    std::filesystem::path dir = temp / "signin";
    ScopedEnv dir_env{"KORVI_SIGNIN_DIR", dir.string()};
    ScopedEnv switch_env{"KORVI_SHARED_SIGNIN", std::nullopt};
    // Empty until switch_off is called. Being the last member, it is destroyed before switch_env,
    // so the two overrides of the same variable unwind in reverse order.
    std::optional<ScopedEnv> off;
};

// The inputs are chosen so that a later check would give a different answer. With the switch on,
// the empty mint token would be "failure bad-token"; with it off, mint would answer "false".
// Getting "failure no" in both rounds shows that the own-page test runs before either.
TEST_F(SigninCommands, GuardComesFirstWhateverTheSwitchAndArguments) {
    store_record();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        if (!on) switch_off();
        TestWindow window;
        CapturedStderr log;
        EXPECT_EQ(text_of(signin_state(own_page_no, window, kFrame)), "failure no");
        EXPECT_EQ(text_of(signin_mint(own_page_no, window, kFrame, "", server.origin())),
                  "failure no");
        EXPECT_EQ(text_of(signin_share(own_page_no, window, kFrame, kTicket, server.origin())),
                  "failure no");
        EXPECT_EQ(text_of(signin_forget_here(own_page_no, window, kFrame, server.origin())),
                  "failure no");
        EXPECT_EQ(log.finish(), "");
        EXPECT_TRUE(window.operations().empty());
    }
    // Checked after both rounds: a refused caller caused no request, left the record in place and
    // wrote no marker, so the refused signin_forget_here signed nobody out.
    EXPECT_TRUE(server.seen().empty());
    EXPECT_EQ(stored()->refresh_token, kRefresh);
    EXPECT_FALSE(std::filesystem::exists(dir / "signed-out-at"));
}

// The answer depends on a record that passes the rules and on the switch, not on the mere presence
// of an entry: a stored record with v 2 still reads as signed out.
TEST_F(SigninCommands, StateReadsTheKeyringOnly) {
    struct Case {
        std::string name;
        std::optional<std::uint8_t> record_v;
        bool on;
        std::string answer;
    };
    const Case cases[] = {
        {"no record", std::nullopt, true, R"({"signed_in":false})"},
        {"valid record", 1, true, R"({"signed_in":true})"},
        {"record with v 2", 2, true, R"({"signed_in":false})"},
        {"switch off", 1, false, R"({"signed_in":false})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ss::vault_delete(ss::vault_identity()).has_value());
        if (c.record_v) store_record(*c.record_v);
        // Scoped to one loop pass, so a case that turns the switch off cannot affect the case
        // after it.
        std::optional<ScopedEnv> switch_value;
        if (!c.on) switch_value.emplace("KORVI_SHARED_SIGNIN", "0");
        TestWindow window;
        CapturedStderr log;
        EXPECT_EQ(text_of(signin_state(own_page_yes, window, kFrame)), c.answer);
        EXPECT_EQ(log.finish(), "");
    }
    EXPECT_TRUE(server.seen().empty());
    EXPECT_FALSE(std::filesystem::exists(dir)) << "state touches no file";
}

// Follows the credential through both calls: the page's access token goes out as the bearer of the
// ticket request, and the session reply then supplies the user id and refresh token that end up in
// the vault. The window is not touched.
TEST_F(SigninCommands, MintStoresTheSessionOfThePagesAccessToken) {
    TestWindow window;
    CapturedStderr log;
    EXPECT_EQ(text_of(signin_mint(own_page_yes, window, kFrame, kAccess, server.origin())), "true");
    std::string lines = log.finish();
    // The whole log is compared, so an extra line, or a token or user id printed anywhere in it,
    // fails the test.
    EXPECT_EQ(lines, "[korvi-signin] mint: shared record written\n");
    EXPECT_EQ(server.seen_paths(),
              (std::vector<std::string>{"/api/sso/ticket", "/api/sso/client-session"}));
    EXPECT_EQ(server.seen()[0].authorization, "Bearer " + kAccess);
    auto record = stored();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->user_id, kUser);
    EXPECT_EQ(record->refresh_token, kRefresh);
    EXPECT_TRUE(window.operations().empty());
}

// Share starts one step later than mint. It already has a ticket, so only the session call is
// made, with the ticket in the body.
TEST_F(SigninCommands, ShareAdoptsTheGivenTicket) {
    TestWindow window;
    CapturedStderr log;
    EXPECT_EQ(text_of(signin_share(own_page_yes, window, kFrame, kTicket, server.origin())),
              "true");
    EXPECT_EQ(log.finish(), "[korvi-signin] adopt: shared record written\n");
    EXPECT_EQ(server.seen_paths(), std::vector<std::string>{"/api/sso/client-session"});
    EXPECT_EQ(server.seen()[0].body, R"({"ticket":")" + kTicket + R"("})");
    EXPECT_EQ(stored()->user_id, kUser);
}

// Server statuses are folded into a few words that the page can act on: 401 and 403 become
// "refused", 500 and 503 become "unavailable". A credential of two spaces counts as empty, so the
// mint case with it answers "bad-token".
TEST_F(SigninCommands, MintAndShareAnswerTheOperationsWords) {
    struct Case {
        std::string name;
        bool share;
        std::string credential;
        std::string ticket_status;  // reply of the ticket call ("" keeps the default)
        std::string session_status;
        std::string answer;
    };
    const Case cases[] = {
        {"empty token", false, "  ", "", "", "failure bad-token"},
        {"empty ticket", true, "", "", "", "failure bad-ticket"},
        {"ticket refused", false, kAccess, "401", "", "failure refused"},
        {"ticket unavailable", false, kAccess, "503", "", "failure unavailable"},
        {"session refused", true, kTicket, "", "403", "failure refused"},
        {"session unavailable", true, kTicket, "", "500", "failure unavailable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case keeps one case's replies from serving the next. With "503"
        // as ticket_status, stoi gives 503 and mint stops there; an empty status becomes 200.
        SsoTestServer per_case;
        per_case.reply("/api/sso/ticket",
                       c.ticket_status.empty() ? 200 : std::stoi(c.ticket_status),
                       R"({"ticket":")" + kTicket + R"("})");
        per_case.reply("/api/sso/client-session",
                       c.session_status.empty() ? 200 : std::stoi(c.session_status), "{}");
        TestWindow window;
        CapturedStderr log;
        auto result =
            c.share ? signin_share(own_page_yes, window, kFrame, c.credential, per_case.origin())
                    : signin_mint(own_page_yes, window, kFrame, c.credential, per_case.origin());
        log.finish();
        EXPECT_EQ(text_of(result), c.answer);
        // A failed exchange must leave the vault empty, as it was at the start, whichever step
        // failed.
        EXPECT_FALSE(stored().has_value());
    }
}

// An empty credential would be an error if it were examined, so "false" shows that the switch is
// consulted first.
TEST_F(SigninCommands, MintAndShareAnswerFalseWithTheSwitchOffBeforeLookingAtTheCredential) {
    switch_off();
    TestWindow window;
    CapturedStderr log;
    EXPECT_EQ(text_of(signin_mint(own_page_yes, window, kFrame, "", server.origin())), "false");
    EXPECT_EQ(text_of(signin_share(own_page_yes, window, kFrame, "", server.origin())), "false");
    EXPECT_EQ(log.finish(), "");
    EXPECT_TRUE(server.seen().empty());
    EXPECT_FALSE(std::filesystem::exists(dir));
}

// The answer tells whether a record was removed, not whether the marker was written. The first
// call finds no record and answers "false", yet the marker goes from absent to above 0.
TEST_F(SigninCommands, ForgetNeedsNoWindowAndAlwaysWritesANewMarker) {
    CapturedStderr log;
    EXPECT_EQ(text_of(signin_forget(server.origin())), "false");
    std::int64_t first = ss::read_signed_out_at(dir);
    EXPECT_GT(first, 0);

    store_record();
    EXPECT_EQ(text_of(signin_forget(server.origin())), "true");
    // The second marker must be strictly greater, even when both calls fall very close together.
    // An equal value would look already seen to a watcher that had stored the first.
    EXPECT_GT(ss::read_signed_out_at(dir), first);
    EXPECT_FALSE(stored().has_value());
    EXPECT_EQ(log.finish(),
              "[korvi-signin] forget: no record\n[korvi-signin] forget: record removed\n");
    // It leaves the last seen marker alone: this shell's watcher reacts to it as to any other.
    EXPECT_EQ(last_sign_out_seen(), 0);
    TestWindow window;
    CapturedStderr watch_log;
    // The last seen value is still 0 and the marker is above it, so the check reacts and logs its
    // line.
    EXPECT_TRUE(check_signed_out_elsewhere(window, kStartUrl));
    EXPECT_EQ(watch_log.finish(), "[korvi-signin] " + std::string(kSignedOutElsewhereLine) + "\n");

    switch_off();
    EXPECT_EQ(text_of(signin_forget(server.origin())), "false");
}

// Here the command does the watcher's work itself: it clears the window, opens the start address
// and records its own marker as seen.
TEST_F(SigninCommands, ForgetHereSignsThisWindowOutWithoutASecondReaction) {
    store_record();
    TestWindow window("main", "https://www.korvi.ir/app/lantel?page=3");
    CapturedStderr log;
    EXPECT_EQ(text_of(signin_forget_here(own_page_yes, window, kFrame, server.origin())), "true");
    std::int64_t marker = ss::read_signed_out_at(dir);
    EXPECT_GT(marker, 0);
    EXPECT_EQ(last_sign_out_seen(), marker);
    EXPECT_FALSE(stored().has_value());
    // The order is part of the expectation: browsing data is cleared before the start address is
    // loaded, so that page does not open with the old session's cookies.
    EXPECT_EQ(window.operations(), (std::vector<std::string>{"clear", "navigate " + kStartUrl}));
    EXPECT_EQ(server.seen_paths(), std::vector<std::string>{"/api/auth/logout"});

    // The watcher's next check finds nothing new.
    EXPECT_TRUE(check_signed_out_elsewhere(window, "https://www.korvi.ir/elsewhere"));
    EXPECT_EQ(log.finish(),
              "[korvi-signin] forget: record removed\n"
              "[korvi-signin] forget: this app clears its cookies now\n");
    // The check was given another address on purpose. A second reaction would have added a clear
    // and a navigation to it, making four operations instead of two.
    EXPECT_EQ(window.operations().size(), 2u);
}

TEST_F(SigninCommands, ForgetHereMeetsNoReactionFromAWatcherCheckingAllTheTime) {
    // Held by shared_ptr because the watcher runs on its own thread: std::thread copies the
    // pointer, so the window stays alive for as long as that thread uses it.
    auto window = std::make_shared<TestWindow>();
    CapturedStderr log;
    // A watcher that checks with next to no pause, so that it runs between the marker
    // write and its store if it can.
    auto watcher = std::thread(sign_out_watcher, window, kStartUrl, std::chrono::microseconds(50));
    for (int round = 0; round < 10; ++round) {
        // Each round removes the record, so it has to be stored again or the next answer would be
        // "false" instead of "true".
        store_record();
        EXPECT_EQ(text_of(signin_forget_here(own_page_yes, *window, kFrame, server.origin())),
                  "true");
    }
    (void)window->close();
    // Closing the window makes its address unreadable, which is what lets the watcher end. The log
    // is read only after the join, so a late line from the watcher cannot be missed.
    watcher.join();
    std::string lines = log.finish();
    EXPECT_EQ(lines.find(kSignedOutElsewhereLine), std::string::npos) << lines;
}

TEST_F(SigninCommands, ForgetHereWithTheSwitchOffStillSignsThisWindowOut) {
    store_record();
    switch_off();
    // Starts from -1 so that the 0 expected below can only come from a store made by the command.
    store_last_sign_out_seen(-1);
    TestWindow window;
    // The window still records a clear that it then fails, so the operations below show both that
    // it was tried and that the navigation followed despite the failure.
    window.fail("clear");
    CapturedStderr log;
    EXPECT_EQ(text_of(signin_forget_here(own_page_yes, window, kFrame, server.origin())), "false");
    EXPECT_EQ(log.finish(), "[korvi-signin] forget: this app clears its cookies now\n");
    // The marker read after it (none here: 0) is stored all the same.
    EXPECT_EQ(last_sign_out_seen(), 0);
    EXPECT_EQ(window.operations(), (std::vector<std::string>{"clear", "navigate " + kStartUrl}));
    EXPECT_EQ(stored()->refresh_token, kRefresh) << "nothing was signed out everywhere";
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(SigninCommands, ForgetHereThatCannotSignOutLeavesTheWindowAlone) {
    store_record();
    // 42 is an arbitrary value that the command must leave in place. Overwriting it after a failed
    // sign-out would hide a later marker change from the watcher.
    store_last_sign_out_seen(42);
    // No command has run yet, so the directory must be made before the holder can take the lock in
    // it.
    std::filesystem::create_directories(dir);
    LockHolder holder(dir);
    ASSERT_TRUE(holder.held());
    TestWindow window;
    CapturedStderr log;
    EXPECT_EQ(text_of(signin_forget_here(own_page_yes, window, kFrame, server.origin())),
              "failure busy");
    EXPECT_EQ(text_of(signin_forget(server.origin())), "failure busy");
    EXPECT_EQ(log.finish(), "[korvi-signin] forget: busy\n[korvi-signin] forget: busy\n");
    EXPECT_TRUE(window.operations().empty());
    EXPECT_EQ(last_sign_out_seen(), 42);
    EXPECT_EQ(stored()->refresh_token, kRefresh);
    EXPECT_TRUE(server.seen().empty());
    holder.release();
}

}  // namespace
}  // namespace korvi::signin
