#include "core/runtime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace korvi::core {
namespace {

using namespace std::chrono_literals;
constexpr auto kDeadline = 60s;  // generous: only a hang should hit it

// Counts tasks that are running at once, and holds them until opened.
class Gate {
  public:
    void enter() {
        std::unique_lock lock(mutex_);
        ++inside_;
        most_inside_ = std::max(most_inside_, inside_);
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --inside_;
        ++passed_;
        changed_.notify_all();
    }
    bool wait_inside(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kDeadline, [&] { return inside_ >= count; });
    }
    bool wait_passed(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kDeadline, [&] { return passed_ >= count; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int most_inside() {
        std::lock_guard lock(mutex_);
        return most_inside_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int inside_ = 0;
    int most_inside_ = 0;
    int passed_ = 0;
    bool open_ = false;
};

// Detached tasks share ownership of what they touch, so nothing they use can end before
// they do.
TEST(Runtime, DetachedTasksAllRun) {
    auto gate = std::make_shared<Gate>();
    gate->open();
    for (int i = 0; i < 500; ++i) spawn([gate] { gate->enter(); });
    EXPECT_TRUE(gate->wait_passed(500));
}

TEST(Runtime, TaskWorkersGrowToSixtyFourAndQueueTheRest) {
    auto gate = std::make_shared<Gate>();
    for (int i = 0; i < 100; ++i) spawn([gate] { gate->enter(); });
    ASSERT_TRUE(gate->wait_inside(64));
    gate->open();
    ASSERT_TRUE(gate->wait_passed(100));
    EXPECT_EQ(gate->most_inside(), 64);
}

TEST(Runtime, BlockingWorkAnswersItsResult) {
    EXPECT_EQ(run_blocking([] { return 42; }), 42);

    // A move-only result and a move-only function.
    auto owned = std::make_unique<int>(7);
    auto moved = run_blocking([p = std::move(owned)]() mutable { return std::move(p); });
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(**moved, 7);

    std::thread::id worker;
    auto done = run_blocking([&worker] { worker = std::this_thread::get_id(); });
    static_assert(std::is_same_v<decltype(done), std::expected<void, JoinError>>);
    EXPECT_TRUE(done.has_value());
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(Runtime, EscapedExceptionIsAJoinFailure) {
    auto failed = run_blocking([]() -> int { throw std::runtime_error("disk on fire"); });
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, "disk on fire");

    auto failed_void = run_blocking([] { throw 5; });
    ASSERT_FALSE(failed_void.has_value());
    EXPECT_FALSE(failed_void.error().message.empty());

    // The pool survives and keeps answering.
    EXPECT_EQ(run_blocking([] { return 1; }), 1);
}

TEST(Runtime, ExceptionInDetachedTaskDoesNotStopTheWorkers) {
    for (int i = 0; i < 100; ++i) spawn([] { throw std::runtime_error("ignored"); });
    auto gate = std::make_shared<Gate>();
    gate->open();
    for (int i = 0; i < 100; ++i) spawn([gate] { gate->enter(); });
    EXPECT_TRUE(gate->wait_passed(100));
}

// Every task worker waits on the blocking pool at once; the waits must not starve
// each other, nor a task spawned after them.
TEST(Runtime, ManyTasksWaitingOnBlockingWorkDoNotStarve) {
    auto blocking_gate = std::make_shared<Gate>();
    auto answered = std::make_shared<Gate>();  // entered once per correct answer
    answered->open();
    for (int i = 0; i < 100; ++i) {
        spawn([blocking_gate, answered, i] {
            auto result = run_blocking([&blocking_gate, i] {
                blocking_gate->enter();
                return i * 2;
            });
            if (result && *result == i * 2) answered->enter();
        });
    }
    // All 64 task workers are inside a blocking call, each on its own blocking thread.
    ASSERT_TRUE(blocking_gate->wait_inside(64));
    blocking_gate->open();
    EXPECT_TRUE(answered->wait_passed(100));
    auto later = std::make_shared<Gate>();
    later->open();
    spawn([later] { later->enter(); });
    EXPECT_TRUE(later->wait_passed(1));
}

TEST(Runtime, BlockingPoolGrowsToFiveHundredTwelve) {
    Gate gate;
    std::vector<std::thread> callers;
    for (int i = 0; i < 600; ++i)
        callers.emplace_back([&gate] { run_blocking([&] { gate.enter(); }); });
    ASSERT_TRUE(gate.wait_inside(512));
    gate.open();
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(gate.most_inside(), 512);
}

}  // namespace
}  // namespace korvi::core
