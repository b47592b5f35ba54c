#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace korvi::fw::detail {

// Work handed to the main thread from other threads. The queue is open while an App's
// main loop may still run; once the loop has ended it is closed, so posting fails at once
// and work still waiting is destroyed (a caller waiting on it sees a broken promise
// instead of waiting forever).
class MainQueue {
  public:
    static MainQueue& instance();

    // The calling thread becomes the main thread and the queue opens.
    void open_on_current_thread();
    // Drops the waiting work and refuses new work until the next open.
    void close();

    bool post(std::function<void()> work);
    bool is_open();
    bool is_main_thread() const { return std::this_thread::get_id() == main_thread_.load(); }

  private:
    MainQueue() = default;
    static int drain(void* self);

    std::atomic<std::thread::id> main_thread_{};
    std::mutex mutex_;
    std::deque<std::function<void()>> work_;
    bool open_ = true;
    bool drain_scheduled_ = false;
};

}  // namespace korvi::fw::detail
