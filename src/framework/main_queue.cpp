#include "framework/main_queue.hpp"

#include <glib.h>

#include "framework/app.hpp"

namespace korvi::fw {
namespace detail {

MainQueue& MainQueue::instance() {
    // Never destroyed: threads still running at exit may post to it.
    static auto* queue = new MainQueue();
    return *queue;
}

void MainQueue::open_on_current_thread() {
    main_thread_.store(std::this_thread::get_id());
    std::lock_guard lock(mutex_);
    open_ = true;
}

void MainQueue::close() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        open_ = false;
        dropped.swap(work_);
    }
    // Destroyed outside the lock: a destructor may post again (and be refused).
    dropped.clear();
}

bool MainQueue::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (!open_) return false;
    work_.push_back(std::move(work));
    if (!drain_scheduled_) {
        drain_scheduled_ = true;
        // g_idle_add_full is safe from any thread and wakes the default main context.
        g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::drain, this, nullptr);
    }
    return true;
}

bool MainQueue::is_open() {
    std::lock_guard lock(mutex_);
    return open_;
}

int MainQueue::drain(void* self) {
    auto& queue = *static_cast<MainQueue*>(self);
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(queue.mutex_);
        batch.swap(queue.work_);
        queue.drain_scheduled_ = false;
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (...) {
            // An exception must not unwind into the C main loop; the work is lost.
        }
        work = nullptr;  // release captured state before the next piece of work runs
    }
    return G_SOURCE_REMOVE;
}

}  // namespace detail

bool post_to_main(std::function<void()> fn) {
    return detail::MainQueue::instance().post(std::move(fn));
}

void run_on_main(std::function<void()> fn) {
    if (on_main_thread()) {
        fn();
        return;
    }
    post_to_main(std::move(fn));
}

bool on_main_thread() {
    return detail::MainQueue::instance().is_main_thread();
}

}  // namespace korvi::fw
