#pragma once
// A stand-in for the framework's window in the sign-in tests: records the operations asked
// of it (from any thread), fails those it is told to, and can be "closed" so that reading
// its address fails as the framework's does for a window that is gone.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "framework/window.hpp"

namespace korvi::signin::testing {

class TestWindow : public fw::Window {
  public:
    explicit TestWindow(std::string label = "main", std::string address = "")
        : label_(std::move(label)), address_(std::move(address)) {}

    const std::string& label() const override { return label_; }
    fw::Status set_fullscreen(bool) override { return record("fullscreen"); }
    fw::Status maximize() override { return record("maximize"); }
    fw::Status unmaximize() override { return record("unmaximize"); }
    fw::Status set_size(double, double) override { return record("size"); }
    fw::Status center() override { return record("center"); }
    fw::Status show() override { return record("show"); }
    fw::Status set_focus() override { return record("focus"); }
    fw::Status set_decorations(bool) override { return record("decorations"); }
    fw::Status close() override {
        std::lock_guard lock(mutex_);
        closed_ = true;
        return {};
    }
    fw::Status navigate(const std::string& url) override {
        auto status = record("navigate " + url);
        std::lock_guard lock(mutex_);
        if (status) address_ = url;
        return status;
    }
    std::expected<std::string, std::string> current_url() override {
        std::lock_guard lock(mutex_);
        if (closed_) return std::unexpected(std::string("window " + label_ + " no longer exists"));
        return address_;
    }
    fw::Status clear_browsing_data() override {
        if (while_clearing) while_clearing();
        return record("clear");
    }
    void on_event(std::function<void(const fw::WindowEvent&)> listener) override {
        std::lock_guard lock(mutex_);
        listeners_.push_back(std::move(listener));
    }

    // Delivers an event to the listeners, as the framework does on the main thread.
    void emit(fw::WindowEvent::Kind kind) {
        std::vector<std::function<void(const fw::WindowEvent&)>> listeners;
        {
            std::lock_guard lock(mutex_);
            listeners = listeners_;
        }
        for (auto& listener : listeners) listener(fw::WindowEvent{kind});
    }
    std::size_t listener_count() {
        std::lock_guard lock(mutex_);
        return listeners_.size();
    }

    // Runs inside clear_browsing_data, on the caller's thread, before it is recorded; set it
    // before the window is shared with other threads.
    std::function<void()> while_clearing;

    void fail(const std::string& operation) {
        std::lock_guard lock(mutex_);
        failing_.insert(operation);
    }
    std::vector<std::string> operations() {
        std::lock_guard lock(mutex_);
        return operations_;
    }
    // Waits (up to `deadline`) until `count` operations have been recorded.
    bool wait_operations(std::size_t count, std::chrono::milliseconds deadline) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, deadline, [&] { return operations_.size() >= count; });
    }

  private:
    fw::Status record(std::string operation) {
        std::lock_guard lock(mutex_);
        std::string key = operation.substr(0, operation.find(' '));
        operations_.push_back(std::move(operation));
        changed_.notify_all();
        if (closed_) return std::unexpected(std::string("window " + label_ + " no longer exists"));
        if (failing_.contains(key)) return std::unexpected(key + " failed");
        return {};
    }

    std::string label_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string address_;
    bool closed_ = false;
    std::set<std::string> failing_;
    std::vector<std::string> operations_;
    std::vector<std::function<void(const fw::WindowEvent&)>> listeners_;
};

}  // namespace korvi::signin::testing
