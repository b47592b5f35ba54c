#pragma once
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/call.hpp"
#include "framework/call_arguments.hpp"

namespace korvi::shell::testing {

// A page call with the framework's own argument step over a JSON (or raw byte) body; it
// records the order in which handles and keys are asked for and the answers it receives.
class TestCall : public fw::Call {
  public:
    TestCall(std::string command, fw::CallArguments arguments,
             std::expected<std::shared_ptr<fw::Window>, std::string> window =
                 std::unexpected(std::string("not called from a window")),
             fw::App* app = nullptr)
        : command_(std::move(command)),
          arguments_(std::move(arguments)),
          window_(std::move(window)),
          app_(app),
          answered_(answer_.get_future()) {}

    static std::shared_ptr<TestCall> json(std::string command, std::string body) {
        return std::make_shared<TestCall>(std::move(command),
                                          fw::CallArguments::from_json(std::move(body)));
    }

    const std::string& command() const override { return command_; }
    fw::App& app() const override {
        asked("app");
        return *app_;
    }
    std::expected<std::shared_ptr<fw::Window>, std::string> calling_window() const override {
        asked("window");
        return window_;
    }
    const std::string& origin() const override {
        asked("origin");
        return frame_origin;
    }
    std::expected<std::string, std::string> text(std::string_view key) const override {
        return read<&fw::CallArguments::text>(key);
    }
    std::expected<std::optional<std::string>, std::string> optional_text(
        std::string_view key) const override {
        return read<&fw::CallArguments::optional_text>(key);
    }
    std::expected<std::optional<double>, std::string> optional_f64(
        std::string_view key) const override {
        return read<&fw::CallArguments::optional_f64>(key);
    }
    std::expected<std::optional<float>, std::string> optional_f32(
        std::string_view key) const override {
        return read<&fw::CallArguments::optional_f32>(key);
    }
    std::expected<std::optional<std::uint64_t>, std::string> optional_count(
        std::string_view key) const override {
        return read<&fw::CallArguments::optional_count>(key);
    }
    std::expected<std::optional<bool>, std::string> optional_bool(
        std::string_view key) const override {
        return read<&fw::CallArguments::optional_bool>(key);
    }
    std::expected<std::optional<std::vector<std::uint8_t>>, std::string> optional_bytes(
        std::string_view key) const override {
        return read<&fw::CallArguments::optional_bytes>(key);
    }
    std::expected<std::optional<std::vector<std::string>>, std::string> optional_texts(
        std::string_view key) const override {
        return read<&fw::CallArguments::optional_texts>(key);
    }
    std::expected<std::optional<fw::ResourceRef>, std::string> optional_resource(
        std::string_view key) const override {
        return read<&fw::CallArguments::optional_resource>(key);
    }
    std::expected<std::optional<std::vector<fw::ResourceRef>>, std::string> optional_resources(
        std::string_view key) const override {
        return read<&fw::CallArguments::optional_resources>(key);
    }
    std::expected<std::optional<fw::Point>, std::string> optional_point(
        std::string_view key) const override {
        return read<&fw::CallArguments::optional_point>(key);
    }
    std::expected<std::optional<fw::ItemOptions>, std::string> optional_item_options(
        std::string_view key) const override {
        return read<&fw::CallArguments::optional_item_options>(key);
    }
    void reply(fw::CommandResult result) override {
        std::lock_guard lock(mutex_);
        ++replies_;
        if (replies_ == 1) answer_.set_value(std::move(result));
    }

    // The calling frame's own origin: by default a top page on the platform's web host.
    std::string frame_origin = "https://www.korvi.ir";

    // The answer as "value <json>" or "failure <text>", waiting for it up to a generous
    // deadline; "no answer" when none came.
    std::string answer(std::chrono::seconds deadline = std::chrono::seconds(30)) {
        if (answered_.wait_for(deadline) != std::future_status::ready) return "no answer";
        const fw::CommandResult& result = answered_.get();
        return result ? "value " + result->json : "failure " + result.error();
    }
    bool answered_now() const {
        return answered_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    int replies() const {
        std::lock_guard lock(mutex_);
        return replies_;
    }
    std::vector<std::string> asked_for() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

  private:
    void asked(std::string_view what) const {
        std::lock_guard lock(mutex_);
        asked_.emplace_back(what);
    }
    // Records the key, then reads it with the framework's own argument step.
    template <auto Read>
    std::invoke_result_t<decltype(Read), const fw::CallArguments&, const std::string&,
                         std::string_view>
    read(std::string_view key) const {
        asked(key);
        return std::invoke(Read, arguments_, command_, key);
    }

    std::string command_;
    fw::CallArguments arguments_;
    std::expected<std::shared_ptr<fw::Window>, std::string> window_;
    fw::App* app_;
    mutable std::mutex mutex_;
    mutable std::vector<std::string> asked_;
    int replies_ = 0;
    std::promise<fw::CommandResult> answer_;
    std::shared_future<fw::CommandResult> answered_;
};

}  // namespace korvi::shell::testing
