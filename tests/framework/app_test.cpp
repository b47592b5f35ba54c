// The application object: managed state, work handed to the main thread, the setup step and
// how the main loop and the process end.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <utility>

#include "harness.hpp"

namespace korvi::fw::testing {
namespace {

// Registered states are compared by pointer in the tests, so the value only serves to tell two
// registrations apart.
struct Counter {
    int value = 0;
};
// Adds nothing to its base on purpose: if lookup matched by inheritance instead of by exact type,
// this type and Counter would answer for each other.
struct OtherCounter : Counter {};

// Callers must check the result with ASSERT_TRUE before using it, since a failed build is recorded
// as a test failure and comes back as null.
std::unique_ptr<App> build_app(App::SetupStep setup, std::string identifier = "io.korvi.test.app") {
    AppContext context;
    context.name = "Test-app";
    context.version = "0.0.1";
    context.identifier = std::move(identifier);
    context.assets = std::make_shared<MapAssets>(
        std::map<std::string, std::string>{{"/index.html", "<!doctype html><title>t</title>"}});
    context.permissions = std::make_shared<TestPermissions>();
    auto app = App::build(std::move(context), nullptr, std::move(setup));
    // ADD_FAILURE is used because a fatal gtest assertion returns without a value and so only
    // compiles in a function returning void.
    if (!app) {
        ADD_FAILURE() << app.error();
        return nullptr;
    }
    return std::move(*app);
}

// Returns the exit code to the caller, so a test can go on checking after the loop has ended. The
// reference form of dynamic_cast throws std::bad_cast for any other App implementation.
int run_loop(App& app) {
    return dynamic_cast<AppImpl&>(app).run_loop();
}

TEST(App, ManagedStateByTypeFirstRegistrationWins) {
    auto app = build_app(nullptr);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->state<Counter>(), nullptr);
    auto first = std::make_shared<Counter>();
    first->value = 1;
    EXPECT_TRUE(app->manage(first));
    auto second = std::make_shared<Counter>();
    second->value = 2;
    EXPECT_FALSE(app->manage(second));
    EXPECT_EQ(app->state<Counter>(), first);
    // A type of its own is a state of its own, even when derived from a registered one.
    EXPECT_EQ(app->state<OtherCounter>(), nullptr);
    // Registering the derived type succeeds although its base is already taken. The value check at
    // the end shows that the base's entry was not replaced, because a fresh OtherCounter holds 0,
    // not 1.
    EXPECT_TRUE(app->manage(std::make_shared<OtherCounter>()));
    EXPECT_NE(app->state<OtherCounter>(), nullptr);
    EXPECT_EQ(app->state<Counter>()->value, 1);
}

TEST(App, WorkFromOtherThreadsRunsOnTheMainThread) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 200;
    std::atomic<int> ran{0};
    std::atomic<int> off_main{0};
    std::atomic<long> sync_sum{0};
    // Declared outside the setup step because the workers outlive it. The counters are captured by
    // reference for the same reason, and they stay alive because the loop only ends once every
    // worker has been joined.
    std::vector<std::thread> threads;
    auto app = build_app([&](App& app) -> Status {
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kPerThread; ++i) {
                    run_on_main([&] {
                        if (!on_main_thread()) ++off_main;
                        ++ran;
                    });
                    // This call blocks the worker until the main thread has answered, so each
                    // worker adds 0 + 1 + ... + 199 to the sum, while the queued increments above
                    // are not waited for.
                    sync_sum += run_on_main_sync([&, i] {
                        if (!on_main_thread()) ++off_main;
                        return i;
                    });
                }
                if (t == 0) {
                    // On the main thread itself the work runs at once.
                    run_on_main_sync([&] {
                        // Each increment of ran happens on the main thread, which is busy here, so
                        // the count can only change before the comparison if the nested call runs
                        // at once. A miss is recorded in off_main, which doubles as the failure
                        // counter.
                        int before = ran.load();
                        run_on_main([&] { ++ran; });
                        if (ran.load() != before + 1) ++off_main;
                        return 0;
                    });
                }
            });
        }
        // The joining needs a thread of its own: if the main thread waited for the workers, their
        // run_on_main_sync calls would never be served and both sides would hang.
        std::thread([&] {
            for (auto& thread : threads) thread.join();
            // Queued after everything the workers queued.
            run_on_main([&app] { app.request_exit(3); });
        }).detach();
        return {};
    });
    ASSERT_TRUE(app);
    EXPECT_EQ(run_loop(*app), 3);
    EXPECT_EQ(off_main.load(), 0);
    // 8 threads times 200 queued increments, plus the single nested one from thread 0, gives 1601.
    EXPECT_EQ(ran.load(), kThreads * kPerThread + 1);
    // One worker contributes 200 * 199 / 2 = 19900, so eight give 159200.
    EXPECT_EQ(sync_sum.load(), long{kThreads} * (kPerThread * (kPerThread - 1) / 2));
}

TEST(App, NothingWaitsForeverOnAMainLoopThatHasEnded) {
    // Held outside the setup step so that the handle outlives the loop and can be used after the
    // window itself is gone.
    std::shared_ptr<Window> window;
    auto app = build_app([&](App& app) -> Status {
        auto created = app.create_window(asset_window("main"));
        if (!created) return std::unexpected(created.error());
        window = *created;
        app.request_exit(0);
        return {};
    });
    ASSERT_TRUE(app);
    EXPECT_EQ(run_loop(*app), 0);
    ASSERT_TRUE(window);

    EXPECT_FALSE(post_to_main([] {}));
    // The explicit launch policy guarantees a real second thread. With the default policy the work
    // could be deferred, and wait_for would then report deferred instead of ready.
    auto from_worker = std::async(std::launch::async, [&] {
        std::vector<std::string> answers;
        answers.push_back(error_text(window->set_size(640, 480)));
        answers.push_back(error_text(window->current_url()));
        answers.push_back(error_text(window->clear_browsing_data()));
        // A queued task that is dropped unrun destroys its promise, which reaches the waiting
        // caller as a std::future_error instead of an endless wait.
        try {
            run_on_main_sync([] { return 1; });
            answers.push_back("run_on_main_sync returned");
        } catch (const std::future_error&) {
            answers.push_back("broken promise");
        }
        return answers;
    });
    // A generous bound that only catches a wait without end.
    ASSERT_EQ(from_worker.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    auto answers = from_worker.get();
    EXPECT_EQ(answers[0], "the main loop is not running");
    EXPECT_EQ(answers[1], "the main loop is not running");
    EXPECT_EQ(answers[2], "the main loop is not running");
    EXPECT_EQ(answers[3], "broken promise");
    // On the main thread the window is simply gone.
    EXPECT_EQ(window->set_size(640, 480).error(), "window main no longer exists");
}

TEST(App, ClosingTheLastWindowEndsTheLoopWithCodeZero) {
    std::vector<WindowEvent::Kind> events;
    auto app = build_app([&](App& app) -> Status {
        auto first = app.create_window(asset_window("main"));
        auto second = app.create_window(asset_window("private-1"));
        if (!first || !second) return std::unexpected("no window");
        (*first)->on_event([&](const WindowEvent& e) { events.push_back(e.kind); });
        // The init-captures copy the window pointers into the thread, because the locals they come
        // from end with the setup step while the detached thread may still be running.
        std::thread([first = *first, second = *second] {
            EXPECT_TRUE(second->close());
            EXPECT_TRUE(first->close());
        }).detach();
        return {};
    });
    ASSERT_TRUE(app);
    EXPECT_EQ(run_loop(*app), 0);
    // Must be fatal, since calling back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), WindowEvent::Kind::Destroyed);
    EXPECT_NE(std::find(events.begin(), events.end(), WindowEvent::Kind::CloseRequested),
              events.end());
    EXPECT_EQ(app->get_window("main"), nullptr);
}

TEST(App, WindowsAreBuiltFromAnyThreadAndLabelsAreUnique) {
    std::string duplicate_error;
    std::string empty_error;
    bool found = false;
    auto app = build_app([&](App& app) -> Status {
        // Requesting the exit has to stay the last step: it lets run_loop return, after which the
        // test reads the captured locals and then destroys them.
        std::thread([&] {
            auto made = app.create_window(asset_window("main"));
            EXPECT_TRUE(made) << error_text(made);
            found = made && app.get_window("main") == *made;
            duplicate_error = error_text(app.create_window(asset_window("main")));
            empty_error = error_text(app.create_window(asset_window("")));
            app.request_exit(0);
        }).detach();
        return {};
    });
    ASSERT_TRUE(app);
    EXPECT_EQ(run_loop(*app), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(duplicate_error, "a window labelled main already exists");
    EXPECT_EQ(empty_error, "a window label must not be empty");
}

// The WM_CLASS property a shown window carries on the display, as (instance, class).
std::pair<std::string, std::string> wm_class_of(GtkWidget* widget) {
    GdkAtom type = nullptr;
    int format = 0;
    int length = 0;
    guchar* data = nullptr;
    std::pair<std::string, std::string> parts;
    // The widget must already be realized, or it has no GDK window to query. If the property
    // cannot be read, both parts stay empty.
    if (gdk_property_get(gtk_widget_get_window(widget), gdk_atom_intern_static_string("WM_CLASS"),
                         GDK_TARGET_STRING, 0, 1024, FALSE, &type, &format, &length, &data)) {
        // Two NUL-terminated strings, one after the other.
        std::string both(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        // GDK allocates the buffer and the caller frees it, which is possible here because the
        // bytes have just been copied.
        g_free(data);
        auto nul = both.find('\0');
        parts.first = both.substr(0, nul);
        // For "a\0Test-app\0" the NULs sit at 1 and 10, so the class is 10 - 1 - 1 = 8 characters
        // from index 2. Without a closing NUL the count is huge and substr stops at the end of the
        // string.
        if (nul != std::string::npos)
            parts.second = both.substr(nul + 1, both.find('\0', nul + 1) - nul - 1);
    }
    return parts;
}

TEST(App, WindowsCarryTheApplicationNameAsTheirClassWhateverTheBinaryIsCalled) {
    std::pair<std::string, std::string> wm_class;
    auto app = build_app([&](App& app) -> Status {
        auto made = app.create_window(asset_window("main"));
        if (!made) return std::unexpected(made.error());
        auto* window = dynamic_cast<GtkAppWindow*>(made->get());
        if (window == nullptr) return std::unexpected("not a GTK window");
        // Realizing creates the GDK window right away, so the property can be read inside the
        // setup step, before any exit is requested.
        gtk_widget_realize(window->widget());
        wm_class = wm_class_of(window->widget());
        app.request_exit(0);
        return {};
    });
    ASSERT_TRUE(app);
    EXPECT_EQ(run_loop(*app), 0);
    // This binary is framework_tests; the class comes from the application's name instead.
    EXPECT_EQ(wm_class.second, "Test-app");
}

TEST(AppDeathTest, RunEndsTheProcessWithTheRequestedCode) {
    // This style runs the test binary afresh for the child process instead of going on in a forked
    // copy, which matters once GTK or other threads are in play.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto app = build_app([](App& app) -> Status {
                if (!app.create_window(asset_window("main"))) return std::unexpected("no window");
                app.request_exit(7);
                return {};
            });
            if (app) app->run();
        },
        ::testing::ExitedWithCode(7), "");
}

TEST(AppDeathTest, AFailedSetupStepIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passes only if the child dies with a failing status and its stderr matches the text, which
    // must include the reason returned by the setup step.
    EXPECT_DEATH(
        {
            auto app = build_app([](App&) -> Status { return std::unexpected("no main window"); });
            if (app) app->run();
        },
        "application setup failed: no main window");
}

}  // namespace
}  // namespace korvi::fw::testing
