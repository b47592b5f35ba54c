/*
 * Drives the sign-out watch against a test window and a marker file in a temporary directory. A
 * marker greater than the last seen value is taken once; the check that takes it logs one line,
 * clears the window and then navigates it to the given address. The tests reach that check by
 * direct calls, through focus events and from the watcher thread, and compare the captured
 * standard error and the window's recorded operations. Where the check runs on another thread,
 * they wait for its effects before ending the capture.
 */
#include "signin/sign_out_watch.hpp"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

#include "signin/last_sign_out.hpp"
#include "support.hpp"
#include "test_window.hpp"

namespace korvi::signin {
namespace {

using korvi::testing::CapturedStderr;
using korvi::testing::ScopedEnv;
using korvi::testing::TempDir;
using testing::TestWindow;
using namespace std::chrono_literals;

const std::string kAddress = "https://www.korvi.ir/app/lantel/settings?x=1";
// Compared with the whole captured text, so a second reaction or any stray output on standard
// error fails the test too.
const std::string kReactionLine = "[korvi-signin] " + std::string(kSignedOutElsewhereLine) + "\n";

// The last seen value belongs to the process, not to the temporary directory, so it is reset on
// both sides of each test; a high value left behind would make later markers look old.
class SignOutWatch : public ::testing::Test {
  protected:
    void SetUp() override { store_last_sign_out_seen(0); }
    void TearDown() override { store_last_sign_out_seen(0); }
    // Replaces the whole file, so a test can write one marker after another without the digits
    // running together.
    void write_marker(const std::string& text) {
        korvi::testing::write_file(temp / "signed-out-at", text);
    }

    TempDir temp;
    // Must stay declared after temp: its initializer reads the path, and destruction in reverse
    // order restores the variable before the directory object goes.
    ScopedEnv dir_env{"KORVI_SIGNIN_DIR", temp.path().string()};
};

TEST(LastSignOutSeen, TakesOnlyAGreaterMarkerAndStoresAnyValue) {
    store_last_sign_out_seen(100);
    EXPECT_FALSE(take_newer_sign_out(100));
    EXPECT_FALSE(take_newer_sign_out(-5));
    EXPECT_EQ(last_sign_out_seen(), 100);
    EXPECT_TRUE(take_newer_sign_out(101));
    EXPECT_EQ(last_sign_out_seen(), 101);
    // A plain store may go down; the previous value comes back.
    EXPECT_EQ(store_last_sign_out_seen(7), 101);
    EXPECT_EQ(last_sign_out_seen(), 7);
    store_last_sign_out_seen(0);
}

// Comparing and storing must be one atomic step. If they were separate, two threads could both
// read 0, both find the round number greater and both report it as taken.
TEST(LastSignOutSeen, ExactlyOneOfManyRacingTakersGetsANewMarker) {
    for (int round = 1; round <= 50; ++round) {
        // Going back to 0 makes the marker new in every round, for example 1 > 0 and then 2 > 0.
        store_last_sign_out_seen(0);
        std::atomic<int> taken{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&] { taken += take_newer_sign_out(round) ? 1 : 0; });
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(taken.load(), 1) << "round " << round;
    }
    store_last_sign_out_seen(0);
}

TEST_F(SignOutWatch, ReactsOnlyToAGreaterMarker) {
    struct Case {
        std::string name;
        std::int64_t seen;
        std::optional<std::string> marker;  // file text; none: no file
        bool reacts;
    };
    // Only a strictly greater marker counts: 101 beats 100, while 100 and 99 do not. A missing or
    // invalid file counts as 0, which is not newer than 0 but is newer than -10.
    const Case cases[] = {
        {"no marker file", 0, std::nullopt, false},
        {"equal marker", 100, "100", false},
        {"older marker", 100, "99", false},
        {"negative marker, signed comparison", 0, "-5", false},
        {"invalid marker counts as 0", 0, "12x", false},
        {"newer marker", 100, "101", true},
        {"newer marker with white space", 100, " 1700000000000\n", true},
        {"missing file is 0, newer than a negative value", -10, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one directory. Without this, the last row would find the marker of the
        // row before it instead of a missing file.
        std::filesystem::remove(temp / "signed-out-at");
        if (c.marker) write_marker(*c.marker);
        store_last_sign_out_seen(c.seen);
        TestWindow window("main", "https://www.korvi.ir/app/lantel?page=2");
        CapturedStderr log;
        // The answer says whether to go on watching, not whether there was a reaction, so it is
        // true in every row while the window is open.
        EXPECT_TRUE(check_signed_out_elsewhere(window, kAddress));
        std::string lines = log.finish();
        if (c.reacts) {
            EXPECT_EQ(lines, kReactionLine);
            // The window starts on another page, so this shows that it is sent to the address
            // passed in and not merely reloaded.
            EXPECT_EQ(window.operations(),
                      (std::vector<std::string>{"clear", "navigate " + kAddress}));
            EXPECT_GT(last_sign_out_seen(), c.seen);
            // Taken: the next check finds nothing new.
            CapturedStderr again;
            // The first capture has already been finished and standard error restored, so this
            // check's output goes to the second capture alone.
            EXPECT_TRUE(check_signed_out_elsewhere(window, kAddress));
            EXPECT_EQ(again.finish(), "");
            EXPECT_EQ(window.operations().size(), 2u);
        } else {
            EXPECT_EQ(lines, "");
            EXPECT_TRUE(window.operations().empty());
            EXPECT_EQ(last_sign_out_seen(), c.seen);
        }
    }
}

TEST_F(SignOutWatch, AnswerOfAReaction) {
    struct Case {
        std::string name;
        std::string address;
        std::string failing;  // the window operation that fails, if any
        bool closed;
        bool answer;
        std::vector<std::string> operations;
    };
    // The answer follows the navigation when the address parses; a failed clearing does not change
    // it. When the address does not parse, no navigation is attempted and the answer is whether
    // the window still exists.
    const Case cases[] = {
        {"navigation accepted", kAddress, "", false, true, {"clear", "navigate " + kAddress}},
        {"clearing fails: still navigates",
         kAddress,
         "clear",
         false,
         true,
         {"clear", "navigate " + kAddress}},
        {"navigation fails: stop watching",
         kAddress,
         "navigate",
         false,
         false,
         {"clear", "navigate " + kAddress}},
        {"address does not parse: liveness decides", "not an address", "", false, true, {"clear"}},
        {"address does not parse, window gone", "not an address", "", true, false, {"clear"}},
        {"window gone", kAddress, "", true, false, {"clear", "navigate " + kAddress}},
    };
    // Counts up across the rows, 1001 for the first and 1006 for the sixth, so each marker is
    // newer than the one the previous row left as seen and no reset is needed between them.
    std::int64_t marker = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_marker(std::to_string(++marker));
        TestWindow window;
        if (!c.failing.empty()) window.fail(c.failing);
        if (c.closed) (void)window.close();
        CapturedStderr log;
        EXPECT_EQ(check_signed_out_elsewhere(window, c.address), c.answer);
        EXPECT_EQ(log.finish(), kReactionLine);
        // Failed operations are recorded as well, so the list shows what was attempted and in
        // which order.
        EXPECT_EQ(window.operations(), c.operations);
        // The marker counts as seen even when the reaction fails, so a later check does not react
        // to it again.
        EXPECT_EQ(last_sign_out_seen(), marker);
    }
}

// No marker is written here: the missing file counts as 0, equal to the value SetUp stored.
TEST_F(SignOutWatch, WithNothingNewTheAnswerIsWhetherTheWindowStillExists) {
    TestWindow window;
    EXPECT_TRUE(check_signed_out_elsewhere(window, kAddress));
    (void)window.close();
    EXPECT_FALSE(check_signed_out_elsewhere(window, kAddress));
    EXPECT_TRUE(window.operations().empty());
}

// All eight checks may read 5000, but only the one that takes it may touch the window; the others
// must leave no log line and no operation.
TEST_F(SignOutWatch, ChecksRacingOnOneNewMarkerReactOnce) {
    write_marker("5000");
    TestWindow window;
    CapturedStderr log;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { (void)check_signed_out_elsewhere(window, kAddress); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(log.finish(), kReactionLine);
    EXPECT_EQ(window.operations(), (std::vector<std::string>{"clear", "navigate " + kAddress}));
}

TEST_F(SignOutWatch, LeavesANewMarkerAloneWhileThisProcessSignsOutByItself) {
    write_marker("606");
    TestWindow window;
    CapturedStderr log;
    {
        // The inner scope ends while the outer one is still open, and the check must still hold
        // back. A plain flag cleared by the first scope to end would fail here.
        OwnSignOutScope outer;
        { OwnSignOutScope overlapping; }
        EXPECT_TRUE(check_signed_out_elsewhere(window, kAddress));
        // The marker must not be taken while it is being ignored; had 606 been stored as seen, the
        // check after the scope would find nothing new.
        EXPECT_EQ(last_sign_out_seen(), 0);
    }
    EXPECT_TRUE(window.operations().empty());
    // Once it is over, a marker it did not store is met as usual.
    EXPECT_TRUE(check_signed_out_elsewhere(window, kAddress));
    EXPECT_EQ(log.finish(), kReactionLine);
}

TEST_F(SignOutWatch, FocusGainedChecksAndOtherEventsDoNothing) {
    write_marker("77");
    auto window = std::make_shared<TestWindow>();
    CapturedStderr log;
    for (auto kind : {fw::WindowEvent::Kind::FocusLost, fw::WindowEvent::Kind::CloseRequested,
                      fw::WindowEvent::Kind::Destroyed})
        recheck_on_focus(window, kAddress, fw::WindowEvent{kind});
    recheck_on_focus(window, kAddress, fw::WindowEvent{fw::WindowEvent::Kind::FocusGained});
    // The reaction runs on another thread, so the log and the operations are read only after both
    // operations have been recorded.
    ASSERT_TRUE(window->wait_operations(2, 20s));
    EXPECT_EQ(log.finish(), kReactionLine);
    EXPECT_EQ(window->operations(), (std::vector<std::string>{"clear", "navigate " + kAddress}));
}

TEST_F(SignOutWatch, TheFocusCheckLeavesTheThreadThatDeliversTheEvent) {
    // Focus events come inside a GTK signal handler on the main thread, and clearing the
    // browsing data waits for the engine: run there, that wait would nest the main loop.
    // The listener must return while the clearing is still going on, elsewhere.
    write_marker("78");
    auto window = std::make_shared<TestWindow>();
    std::promise<void> returned;
    std::shared_future<void> listener_returned = returned.get_future().share();
    std::atomic<bool> cleared = false;
    std::thread::id clearing_thread;
    window->while_clearing = [&] {
        clearing_thread = std::this_thread::get_id();
        // Held until the listener has returned; the bound only ends a check that never
        // leaves the listener.
        (void)listener_returned.wait_for(20s);
        cleared = true;
    };
    CapturedStderr log;
    recheck_on_focus(window, kAddress, fw::WindowEvent{fw::WindowEvent::Kind::FocusGained});
    // Has to come before set_value. A clearing run inside the listener would give up after its 20
    // s bound and set the flag before the listener returned, so the test fails here instead of
    // hanging.
    EXPECT_FALSE(cleared.load()) << "the listener waited for the clearing";
    returned.set_value();
    ASSERT_TRUE(window->wait_operations(2, 20s));
    // Navigation follows clearing, so once two operations are recorded the hook has already stored
    // its thread id.
    EXPECT_NE(clearing_thread, std::this_thread::get_id());
    EXPECT_EQ(log.finish(), kReactionLine);
    EXPECT_EQ(window->operations(), (std::vector<std::string>{"clear", "navigate " + kAddress}));
}

TEST_F(SignOutWatch, WatcherReactsOnceToAMarkerWrittenLaterAndEndsWithTheWindow) {
    auto window = std::make_shared<TestWindow>();
    CapturedStderr log;
    // The async policy gives the watcher a thread of its own at once; a deferred call would never
    // report ready from wait_for.
    auto watcher = std::async(std::launch::async, sign_out_watcher, window, kAddress, 20ms);
    write_marker("424242");
    ASSERT_TRUE(window->wait_operations(2, 20s));
    // Several more checks pass with nothing new before the window goes.
    std::this_thread::sleep_for(200ms);
    (void)window->close();
    ASSERT_EQ(watcher.wait_for(20s), std::future_status::ready) << "the watcher did not end";
    EXPECT_EQ(log.finish(), kReactionLine);
    EXPECT_EQ(window->operations(), (std::vector<std::string>{"clear", "navigate " + kAddress}));
}

TEST_F(SignOutWatch, WatcherEndsAfterAFailedNavigation) {
    auto window = std::make_shared<TestWindow>();
    window->fail("navigate");
    write_marker("31337");
    CapturedStderr log;
    auto watcher = std::async(std::launch::async, sign_out_watcher, window, kAddress, 20ms);
    // The window is never closed here, so it is the false answer after the failed navigation that
    // ends the watcher.
    ASSERT_EQ(watcher.wait_for(20s), std::future_status::ready) << "the watcher did not end";
    EXPECT_EQ(log.finish(), kReactionLine);
}

TEST_F(SignOutWatch, StartRegistersOneFocusListenerAndAThreadThatLetsGoOfTheWindow) {
    auto window = std::make_shared<TestWindow>();
    ASSERT_TRUE(start_sign_out_watch(window, kAddress).has_value());
    EXPECT_EQ(window->listener_count(), 1u);

    write_marker("9001");
    CapturedStderr log;
    // The watcher thread may reach the marker before the listener does; whichever takes it, there
    // is one reaction, so the expectations hold either way.
    window->emit(fw::WindowEvent::Kind::FocusGained);
    ASSERT_TRUE(window->wait_operations(2, 20s));
    EXPECT_EQ(log.finish(), kReactionLine);
    EXPECT_EQ(window->operations(), (std::vector<std::string>{"clear", "navigate " + kAddress}));

    // Once the window is gone the thread's next check fails and it drops its handle.
    (void)window->close();
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (window.use_count() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    // The one remaining handle is this test's own, so by now neither the thread nor the registered
    // listener may own the window.
    EXPECT_EQ(window.use_count(), 1) << "the watcher thread still holds the window";
}

}  // namespace
}  // namespace korvi::signin
