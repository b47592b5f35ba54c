#pragma once
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "tests/main/recording_window.hpp"

namespace korvi::shell::testing {

// An application that keeps the window settings it is asked to build, and builds
// recording windows for them.
class RecordingApp : public fw::App {
  public:
    std::vector<fw::WindowConfig> built;
    std::map<std::string, std::shared_ptr<RecordingWindow>, std::less<>> windows;
    std::optional<std::string> build_failure;

    [[noreturn]] void run() override { std::abort(); }
    const fw::AppContext& context() const override { return context_; }
    std::expected<std::shared_ptr<fw::Window>, std::string> create_window(
        fw::WindowConfig config) override {
        if (build_failure) return std::unexpected(*build_failure);
        auto window = std::make_shared<RecordingWindow>(config.label);
        windows[config.label] = window;
        built.push_back(std::move(config));
        return window;
    }
    std::shared_ptr<fw::Window> get_window(std::string_view label) override {
        auto it = windows.find(label);
        return it == windows.end() ? nullptr : it->second;
    }
    void emit(std::string_view, const fw::Answer&) override {}
    bool request_exit(int) override { return true; }
    void pre_exit_cleanup() override {}

  private:
    fw::AppContext context_;
};

}  // namespace korvi::shell::testing
