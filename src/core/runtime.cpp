#include "core/runtime.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

namespace korvi::core {
namespace {

// A pool of detached threads that grows while work waits and no thread is idle, up to a
// cap; work beyond the cap queues. A thread idle for `kIdleLimit` leaves.
class ThreadPool {
  public:
    explicit ThreadPool(std::size_t max_threads) : max_threads_(max_threads) {}

    void submit(std::function<void()> job) {
        std::unique_lock lock(mutex_);
        queue_.push_back(std::move(job));
        // Every queued job beyond the idle threads needs a thread of its own.
        if (queue_.size() > idle_ && threads_ < max_threads_) {
            ++threads_;
            try {
                std::thread([this] { work(); }).detach();
            } catch (const std::system_error&) {
                // No thread now: the job waits for a running thread or the next submit.
                --threads_;
            }
        }
        if (idle_ > 0) wake_.notify_one();
    }

  private:
    static constexpr auto kIdleLimit = std::chrono::seconds(10);

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (queue_.empty()) {
                ++idle_;
                bool has_work =
                    wake_.wait_for(lock, kIdleLimit, [this] { return !queue_.empty(); });
                --idle_;
                if (!has_work) {
                    --threads_;
                    return;
                }
            }
            auto job = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            run_guarded(job);
            job = nullptr;  // drop captured state before taking the lock again
            lock.lock();
        }
    }

    // A detached job has nobody to report to; an escaping exception must not end the process.
    static void run_guarded(std::function<void()>& job) {
        try {
            job();
        } catch (...) {
        }
    }

    const std::size_t max_threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
};

// Both pools live until the process ends: they are never destroyed, so a detached thread
// still running at exit never touches a destroyed pool.
ThreadPool& task_workers() {
    static auto* pool = new ThreadPool(64);
    return *pool;
}

ThreadPool& blocking_pool() {
    static auto* pool = new ThreadPool(512);
    return *pool;
}

std::string exception_text(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

void spawn(std::function<void()> task) {
    task_workers().submit(std::move(task));
}

namespace detail {

std::expected<void, JoinError> run_on_blocking_pool(std::function<void()> job) {
    std::promise<std::exception_ptr> done;
    auto outcome = done.get_future();
    blocking_pool().submit([&job, &done] {
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        done.set_value(error);
    });
    if (auto error = outcome.get()) return std::unexpected(JoinError{exception_text(error)});
    return {};
}

}  // namespace detail
}  // namespace korvi::core
